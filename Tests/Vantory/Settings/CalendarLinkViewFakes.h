#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSheetFeedStore.h"
#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"
#include "Vantory/Settings/OnlineAccountsSettings.h"

#include <QCoro/QCoroFuture>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPromise>
#include <QSemaphore>

#include <atomic>
#include <memory>

// Stand-ins for the feed store, the keyring and the desktop's settings in the calendar-link view
// tests.
namespace vantory::test {

// Runs the event loop until `done` holds; false after ten seconds instead of hanging.
template <typename Condition> bool spinUntil(Condition done)
{
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Checks wait until the test answers them; statuses come from a table and are counted.
class FakeSheetFeedStore final : public CalendarLinkSheetFeedStore {
public:
    struct Check {
        Url url;
        std::shared_ptr<QPromise<void>> gate;
        std::shared_ptr<std::optional<CalendarLinkResult<CalendarLinkPreview>>> result;
    };
    QList<Check> checks;
    QHash<Uuid, CalendarLinkStatus> statuses;
    QList<Uuid> statusReads;
    std::optional<CalendarLinkAdoptError> adoptFails;
    QList<std::pair<Uuid, Uuid>> adopted;
    QList<Uuid> removed;

    QCoro::Task<CalendarLinkResult<CalendarLinkPreview>> check(Url address) override
    {
        Check pending{address, std::make_shared<QPromise<void>>(),
                      std::make_shared<std::optional<CalendarLinkResult<CalendarLinkPreview>>>()};
        pending.gate->start();
        checks.append(pending);
        const QFuture<void> answered = pending.gate->future();
        co_await answered;
        co_return CalendarLinkResult<CalendarLinkPreview>(**pending.result);
    }
    void answer(qsizetype index, CalendarLinkResult<CalendarLinkPreview> result)
    {
        ASSERT_LT(index, checks.size());
        *checks[index].result = std::move(result);
        checks[index].gate->finish();
    }
    QCoro::Task<CalendarLinkStatus> status(Uuid id) override
    {
        statusReads.append(id);
        co_return CalendarLinkStatus(statuses.value(id));
    }
    QCoro::Task<std::optional<CalendarLinkAdoptError>> adopt(Uuid from, Uuid to) override
    {
        adopted.append({from, to});
        co_return std::optional<CalendarLinkAdoptError>(adoptFails);
    }
    QCoro::Task<> remove(Uuid id) override
    {
        removed.append(id);
        co_return;
    }
};

// An in-memory keyring that records every read's prompt flag and can hold writes until released.
// Called on worker threads.
class RecordingSecrets final : public CalendarLinkSecretStoring {
public:
    InMemoryCalendarLinkSecretStore inner;
    std::atomic<int> reads = 0;
    std::atomic<int> prompting = 0;
    std::atomic<bool> holdWrites = false;
    std::atomic<bool> inWrite = false;
    QSemaphore releaseWrite;

    // Answers for reads of a link instead of the stored address.
    void script(const Uuid& id, CalendarLinkSecretRead read)
    {
        QMutexLocker lock(&mutex_);
        scripted_.insert(id, std::move(read));
    }

    std::optional<Url> url(const Uuid& id) override { return inner.url(id); }
    CalendarLinkSecretRead read(const Uuid& id, bool allowingPrompt) override
    {
        ++reads;
        if (allowingPrompt)
            ++prompting;
        QMutexLocker lock(&mutex_);
        if (const auto found = scripted_.constFind(id); found != scripted_.cend())
            return *found;
        lock.unlock();
        return CalendarLinkSecretStoring::read(id, allowingPrompt);
    }
    std::optional<CalendarLinkSecretError> setURL(const Url& address, const Uuid& id) override
    {
        if (holdWrites) {
            inWrite = true;
            releaseWrite.acquire();
            inWrite = false;
        }
        return inner.setURL(address, id);
    }
    std::optional<CalendarLinkSecretError> removeURL(const Uuid& id) override { return inner.removeURL(id); }
    CalendarLinkSecretIDs allIDs() override { return inner.allIDs(); }

private:
    QMutex mutex_;
    QHash<Uuid, CalendarLinkSecretRead> scripted_;
};

// The desktop's online-accounts settings, counted instead of started.
class FakeOnlineAccounts final : public OnlineAccountsSettings {
public:
    explicit FakeOnlineAccounts(bool available = true) : available(available) { }
    bool available;
    int opened = 0;

    bool isAvailable() const override { return available; }
    void open() override { ++opened; }
};

} // namespace vantory::test
