#include "Vantory/Settings/CalendarLinkSheetStoreAdapter.h"

#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <optional>

namespace vantory {
namespace {

// The result of a task, waited for on the event loop; nothing after twenty seconds.
template <typename T> QCoro::Task<> collect(QCoro::Task<T> task, std::optional<T>* out)
{
    out->emplace(co_await task);
}

template <typename T> std::optional<T> finish(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::Task<> collecting = collect(std::move(task), &out);
    QDeadlineTimer deadline(20'000);
    while (!out && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return out;
}

TEST(CalendarLinkSheetStoreAdapter, PassesTheSheetsCallsToTheFeedStore)
{
    QTemporaryDir cache;
    FeedStoreOptions options;
    options.cacheDirectory = cache.path();
    options.secrets = std::make_shared<InMemoryCalendarLinkSecretStore>();
    options.log = [](const QString&) {};
    CalendarLinkFeedStore store(options);
    CalendarLinkSheetStoreAdapter adapter(store);

    const std::optional<CalendarLinkStatus> status = finish(adapter.status(Uuid::create()));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isEmpty());

    // Nothing listens on port 1 of the loopback address: the check fails at once.
    const auto result = finish(adapter.check(*Url::parse(QStringLiteral("https://127.0.0.1:1/feed.ics"))));
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->hasValue());
    EXPECT_EQ(result->error()->kind(), CalendarLinkFetchError::Kind::unreachable);
}

} // namespace
} // namespace vantory
