#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"
#include "SharedCore/Iso8601.h"

#include "AwaitTask.h"
#include "FeedTestServer.h"
#include "TestSupport/RecordingLogSink.h"
#include "TestSupport/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <functional>

namespace vantory::test {

// Runs the event loop until `done` holds; false after ten seconds (or `milliseconds`) instead of
// hanging.
template <typename Condition> bool spinUntil(Condition done, int milliseconds = 10'000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Fixed "now" of the feed store tests: Monday 2025-12-01 09:00 UTC, in Berlin.
inline const Instant storeNow = *Iso8601::parse(QStringLiteral("2025-12-01T09:00:00Z"));
inline const QTimeZone berlin("Europe/Berlin");

// A feed of `count` one-hour events, the first starting an hour after `storeNow`, one per hour;
// `tag` goes into the summaries so that two feeds differ.
QByteArray feedBody(int count, const QString& tag = QStringLiteral("Meeting"),
                    const QString& calendarName = QStringLiteral("Team"));

// A store on a throw-away cache folder, the loopback server and addresses in memory; its log
// lines are kept, and each parse it starts is counted.
class FeedStoreTest : public ::testing::Test {
protected:
    FeedStoreTest();
    ~FeedStoreTest() override;

    FeedStoreOptions options();
    void makeStore(FeedStoreOptions options);
    // Stores the address of a route on the server under the link.
    void saveAddress(const Uuid& id, const QString& path, const QString& query = {});

    template <typename T> T wait(QCoro::Task<T>&& task) { return await(std::move(task)); }
    void wait(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

    CalendarLinkStatus status(const Uuid& id) { return wait(store->status(id)); }
    bool refresh(const Uuid& id) { return wait(store->refresh(id)); }
    // The occurrences ready for the next three days, after the work they start has settled.
    std::optional<FeedOccurrences> occurrencesSoon(const Uuid& id);
    QStringList logLines() const;
    QString cacheFolder() const { return home.cacheHome() + QStringLiteral("/Vantory/CalendarLinks/com.vantory.app"); }
    QString bodyPath(const Uuid& id) const { return cacheFolder() + u'/' + id.text() + QStringLiteral(".ics"); }
    QString statusPath(const Uuid& id) const
    {
        return cacheFolder() + u'/' + id.text() + QStringLiteral(".status.json");
    }

    TemporaryHome home;
    ScopedLogCapture capture;
    FeedTestServer server;
    std::shared_ptr<InMemoryCalendarLinkSecretStore> secrets = std::make_shared<InMemoryCalendarLinkSecretStore>();
    std::shared_ptr<std::atomic<int>> parses = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::function<void()>> beforeParse = std::make_shared<std::function<void()>>();
    std::shared_ptr<CalendarLinkFeedStore> store;
    std::shared_ptr<QMutex> linesMutex = std::make_shared<QMutex>();
    std::shared_ptr<QStringList> lines = std::make_shared<QStringList>();
    std::shared_ptr<QList<Uuid>> ready = std::make_shared<QList<Uuid>>();
};

} // namespace vantory::test
