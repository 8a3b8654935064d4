#include "Platform/Eds/EdsCalendarClients.h"

#include "Platform/Eds/EdsCalendarConnection.h"
#include "Platform/Eds/EdsCalendarSession.h"
#include "Platform/Eds/EdsDeadline.h"
#include "Platform/Eds/EdsGObject.h"
#include "Platform/Eds/EdsZoneTable.h"

#include <libecal/libecal.h>

#include <QSet>

#include <condition_variable>

namespace vantory {

namespace {

// The calendars one read waits for, and what each gave.
struct Round {
    std::mutex mutex;
    std::condition_variable answered;
    int waiting = 0;
    // The read no longer waits: a later answer is nobody's.
    bool over = false;
    QHash<QString, std::optional<SystemCalendarContents>> answers;

    // On the calendar's thread: whether the read still waited for it.
    bool answer(const QString& uid, const std::optional<SystemCalendarContents>& contents)
    {
        const std::lock_guard lock(mutex);
        if (over)
            return false;
        answers.insert(uid, contents);
        --waiting;
        answered.notify_all();
        return true;
    }
};

} // namespace

EdsCalendarClients::EdsCalendarClients(std::chrono::seconds calendarTimeout, std::chrono::milliseconds reopenPause)
    : session_(std::make_shared<EdsCalendarSession>(calendarTimeout, reopenPause))
{
}

EdsCalendarClients::~EdsCalendarClients()
{
    stop();
}

std::shared_ptr<EdsCalendarConnection> EdsCalendarClients::connection(const QString& uid)
{
    if (stopped_)
        return nullptr;
    std::shared_ptr<EdsCalendarConnection>& found = connections_[uid];
    if (!found)
        found = std::make_shared<EdsCalendarConnection>(uid, session_);
    return found;
}

EdsReadResult EdsCalendarClients::read(ESourceRegistry* registry, const QStringList& calendarUids, Instant start,
                                       Instant end, const QByteArray& zoneId)
{
    session_->adoptBus();
    if (session_->ending()) {
        session_->logIfBusGone();
        return {};
    }
    EdsZoneTable::build();
    // A calendar the user no longer shows, or that the store disabled, is closed as a removed one is.
    for (const QString& uid : unread(calendarUids))
        forget(uid);
    const auto round = std::make_shared<Round>();
    {
        const std::lock_guard lock(mutex_);
        reading_ = Reading{EdsGObject::held(registry), start, end, zoneId, {}};
        for (const QString& uid : calendarUids) {
            const std::shared_ptr<EdsCalendarConnection> calendar = connection(uid);
            if (!calendar || reading_->asked.contains(uid))
                continue;
            {
                const std::lock_guard counting(round->mutex);
                ++round->waiting;
            }
            // Asked with the connections locked: a change the calendar reports from now on comes after
            // this read was asked, and is read again after it (see `readAgainWhileWaiting`).
            if (calendar->read(registry, start, end, zoneId,
                               [round, uid](const auto& contents) { return round->answer(uid, contents); })) {
                reading_->asked.insert(uid);
            } else {
                const std::lock_guard counting(round->mutex);
                --round->waiting;
            }
        }
    }
    EdsDeadline::waitUnlessCancelled(
        round->mutex, round->answered, session_->stopping(), [&] { return round->waiting == 0; },
        std::chrono::milliseconds(session_->timeout()));
    QSet<QString> asked;
    {
        const std::lock_guard lock(mutex_);
        asked = std::exchange(reading_, std::nullopt)->asked;
    }
    QHash<QString, std::optional<SystemCalendarContents>> answers;
    {
        const std::lock_guard lock(round->mutex);
        round->over = true;
        answers.swap(round->answers);
    }
    // What a read cut off by the stop gave is not the calendars'.
    if (session_->ending()) {
        session_->logIfBusGone();
        return {};
    }
    EdsReadResult result;
    for (const QString& uid : calendarUids) {
        const auto answer = answers.constFind(uid);
        if (answer != answers.cend() && answer->has_value()) {
            // As the calendar answered, or as it was read again since: a change it reported while
            // the read waited was read at once, and the meetings in hand have it already. (A
            // calendar closed meanwhile has nothing kept, and is left out.)
            if (std::optional<SystemCalendarContents> newest = session_->lastGiven(uid))
                result.read.append(std::move(*newest));
            continue;
        }
        if (asked.contains(uid) && answer == answers.cend())
            session_->reportSkip(uid, QStringLiteral("Calendar %1 did not answer in time and is skipped").arg(uid));
        if (std::optional<SystemCalendarContents> last = session_->lastGiven(uid))
            result.lastGiven.append(std::move(*last));
    }
    return result;
}

QList<SystemCalendarContents> EdsCalendarClients::lastGiven(const QStringList& calendarUids) const
{
    return session_->lastGiven(calendarUids);
}

QStringList EdsCalendarClients::unread(const QStringList& calendarUids) const
{
    const std::lock_guard lock(mutex_);
    QStringList result;
    for (auto it = connections_.cbegin(); it != connections_.cend(); ++it)
        if (!calendarUids.contains(it.key()))
            result.append(it.key());
    return result;
}

void EdsCalendarClients::readAgainWhileWaiting(const QString& uid)
{
    const std::lock_guard lock(mutex_);
    // A calendar not asked yet is read after the change anyway.
    if (!reading_ || stopped_ || !reading_->asked.contains(uid))
        return;
    if (const std::shared_ptr<EdsCalendarConnection> calendar = connections_.value(uid))
        calendar->readAgain(reading_->registry.get(), reading_->start, reading_->end, reading_->zoneId);
}

void EdsCalendarClients::forget(const QString& calendarUid)
{
    std::shared_ptr<EdsCalendarConnection> calendar;
    {
        const std::lock_guard lock(mutex_);
        calendar = connections_.take(calendarUid);
    }
    // Stopped first: a read that ends meanwhile keeps nothing once the calendar is forgotten.
    if (calendar)
        calendar->stop();
    session_->forget(calendarUid);
}

void EdsCalendarClients::stop()
{
    setChangeHandler({});
    session_->stop();
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    for (const std::shared_ptr<EdsCalendarConnection>& calendar : std::as_const(connections_))
        calendar->stop();
}

bool EdsCalendarClients::finish(std::chrono::steady_clock::time_point deadline)
{
    QList<std::shared_ptr<EdsCalendarConnection>> calendars;
    {
        const std::lock_guard lock(mutex_);
        calendars = connections_.values();
    }
    bool ended = true;
    for (const std::shared_ptr<EdsCalendarConnection>& calendar : std::as_const(calendars))
        ended = calendar->finish(deadline) && ended;
    return ended;
}

bool EdsCalendarClients::finishWatches(std::chrono::steady_clock::time_point deadline)
{
    return session_->watches().finish(deadline);
}

void EdsCalendarClients::setChangeHandler(std::function<void()> handler)
{
    if (!handler) {
        session_->watches().setChangeHandler({});
        return;
    }
    session_->watches().setChangeHandler([this, handler = std::move(handler)](const QString& uid) {
        if (!uid.isEmpty())
            readAgainWhileWaiting(uid);
        handler();
    });
}

} // namespace vantory
