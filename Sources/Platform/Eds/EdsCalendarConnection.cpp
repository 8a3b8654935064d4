#include "Platform/Eds/EdsCalendarConnection.h"

#include "Platform/Eds/EdsCalendarSession.h"
#include "Platform/Eds/EdsDeadline.h"
#include "Platform/Eds/EdsGObject.h"
#include "Platform/Eds/EdsOccurrenceReader.h"
#include "Platform/Eds/EdsOpenCalendar.h"
#include "Platform/Eds/EdsReadAttempt.h"
#include "Platform/Eds/EdsReadQueue.h"
#include "SharedCore/FileLogger.h"

#include <libecal/libecal.h>

namespace vantory {

namespace {

const FileLogger& logger()
{
    static const FileLogger instance(LogCategory::systemCalendar);
    return instance;
}

} // namespace

struct EdsCalendarConnection::State {
    const QString uid;
    const std::shared_ptr<EdsCalendarSession> session;
    // Cancelled when the connection stops, also by the store's stop: everything the calendar waits
    // for ends at once.
    GCancellable* const closing = g_cancellable_new();
    gulong stoppingHandler = 0;
    EdsReadQueue reads;

    // The thread's own.
    ESourceRegistry* registry = nullptr;
    EdsOpenCalendar calendar;

    State(QString calendarUid, std::shared_ptr<EdsCalendarSession> calendarSession)
        : uid(std::move(calendarUid)),
          session(std::move(calendarSession)),
          calendar(uid, *session, &State::onBackendDied, this)
    {
        // Called at once when the store is stopping already.
        stoppingHandler =
            g_cancellable_connect(session->stopping(), G_CALLBACK(&EdsGObject::cancelToo), closing, nullptr);
    }

    ~State()
    {
        // Waits for a cancel running on another thread, which uses `closing`.
        g_cancellable_disconnect(session->stopping(), stoppingHandler);
        g_object_unref(closing);
    }

    bool ending() { return g_cancellable_is_cancelled(closing) || session->ending(); }

    // On the thread, once it stops.
    void end()
    {
        calendar.close();
        g_clear_object(&registry);
    }

    // Between reads: the process that served the open calendar left the bus. The calendar is opened
    // again and watched anew at once, so that later changes are reported without waiting for the
    // next read.
    static void onBackendDied(EClient* client, void* self) { static_cast<State*>(self)->backendDied(client); }

    void backendDied(EClient* died)
    {
        if (E_CLIENT(calendar.client()) != died || !registry || ending())
            return;
        auto deadline = std::make_unique<EdsDeadline>(session->timeout(), closing);
        const EdsReadAttempt opened = retryWhileGone(deadline, EdsReadAttempt{{}, {}, LogLevel::error, true}, [&] {
            EdsReadAttempt attempt;
            if (open(attempt)) {
                calendar.finishOpen(deadline->cancellable(), true);
                attempt.contents.emplace();
            }
            return attempt;
        });
        if (!opened.contents && !ending())
            conclude(opened, *deadline);
    }

    // Opens the calendar, unless the store stops; see `EdsOpenCalendar::open`.
    bool open(EdsReadAttempt& attempt) { return !ending() && calendar.open(registry, closing, attempt); }

    // Reads the calendar, opened first when it is not open yet.
    EdsReadAttempt readOnce(Instant start, Instant end, ICalTimezone* localZone, std::unique_ptr<EdsDeadline>& deadline)
    {
        EdsReadAttempt attempt;
        if (!calendar.client()) {
            if (!open(attempt))
                return attempt;
            // The open went on past the read's deadline: now that the calendar answered, it is read,
            // within a deadline of its own.
            if (deadline->passed() && !ending())
                deadline = std::make_unique<EdsDeadline>(session->timeout(), closing);
            calendar.finishOpen(deadline->cancellable(), false);
        }
        GCancellable* cancellable = deadline->cancellable();
        EdsOccurrenceReader::Result read = EdsOccurrenceReader::read(calendar.client(), uid, calendar.ownEmailAddress(),
                                                                     start, end, localZone, cancellable);
        if (read.contents) {
            attempt.contents = std::move(read.contents);
        } else if (!read.cutOff) {
            attempt.backendGone = read.closed || !calendar.stillServed(cancellable);
            attempt.skip = QStringLiteral("Calendar %1 could not be read and is skipped: %2").arg(uid, read.failure);
        }
        return attempt;
    }

    // While the calendar's backend is gone, opens the calendar afresh and makes `attempt` again,
    // until the deadline: a calendar factory that ends again while the calendar is opened (killed, or
    // quitting on its own) costs no reminder. Between two opens the pause doubles, so that a factory
    // that keeps ending is not started in a busy loop. Nothing is opened once the store stops or its
    // bus is gone.
    EdsReadAttempt retryWhileGone(const std::unique_ptr<EdsDeadline>& deadline, EdsReadAttempt first,
                                  const std::function<EdsReadAttempt()>& attempt)
    {
        EdsReadAttempt result = std::move(first);
        std::chrono::milliseconds pause = session->reopenPause();
        for (int lost = 1; result.backendGone && !ending(); ++lost) {
            logger().notice(lost == 1
                                ? QStringLiteral("Calendar %1 lost its backend and is opened again").arg(uid)
                                : QStringLiteral("Calendar %1 lost its backend again and is opened again").arg(uid));
            calendar.close();
            if (lost > 1) {
                if (!deadline->pause(pause))
                    break;
                pause *= 2;
                if (ending())
                    break;
            }
            result = attempt();
        }
        return result;
    }

    // Logs why a calendar that gave nothing is skipped; its backend may have died or hung, so the
    // next read opens it afresh.
    void conclude(const EdsReadAttempt& attempt, const EdsDeadline& deadline)
    {
        if (const std::optional<EdsReadAttempt::Report> report = attempt.skipReport(uid, deadline.passed()))
            session->reportSkip(uid, report->message, report->level);
        calendar.close();
    }

    // Runs `job`, then each read that follows it (see `EdsReadQueue`).
    void run(EdsReadQueue::Job job)
    {
        for (std::optional<EdsReadQueue::Job> current = std::move(job); current;) {
            const std::optional<SystemCalendarContents> contents = readContents(*current);
            const bool changed = contents && session->keepIfChanged(*contents, closing);
            const EdsReadQueue::Answer answer = std::move(current->answer);
            // Before the answer: a read asked once it is in finds the calendar free.
            current = reads.next();
            // Nobody waits for this read any more: the store says its calendars changed, so that what
            // the calendar gave late is read.
            if (!answer(contents) && changed)
                session->watches().notifyChanged();
        }
    }

    static bool nobodyWaits(const std::optional<SystemCalendarContents>&) { return false; }

    // What one read gave: nothing when it was skipped (see `conclude`) or cut off by the stop.
    std::optional<SystemCalendarContents> readContents(const EdsReadQueue::Job& request)
    {
        if (ending())
            return std::nullopt;
        if (registry != request.registry.get()) {
            g_clear_object(&registry);
            registry = E_SOURCE_REGISTRY(g_object_ref(request.registry.get()));
        }
        ICalTimezone* localZone = i_cal_timezone_get_builtin_timezone(request.zoneId.constData());
        if (!localZone)
            localZone = i_cal_timezone_get_utc_timezone();
        auto deadline = std::make_unique<EdsDeadline>(session->timeout(), closing);
        const auto attemptRead = [&] { return readOnce(request.start, request.end, localZone, deadline); };
        EdsReadAttempt read = retryWhileGone(deadline, attemptRead(), attemptRead);
        // What a read cut off by the stop gave is not the calendar's.
        if (ending())
            return std::nullopt;
        if (!read.contents) {
            conclude(read, *deadline);
            return std::nullopt;
        }
        session->clearSkip(uid);
        return std::move(read.contents);
    }
};

EdsCalendarConnection::EdsCalendarConnection(QString uid, std::shared_ptr<EdsCalendarSession> session)
    : state_(std::make_shared<State>(std::move(uid), std::move(session))),
      thread_([state = state_] { state->end(); })
{
}

EdsCalendarConnection::~EdsCalendarConnection()
{
    stop();
}

namespace {

// Posts the read to the calendar's thread, or has it follow the read that runs there (see
// `EdsReadQueue::ask`); whether its answer comes.
bool ask(const std::shared_ptr<EdsCalendarConnection::State>& state, EdsJobThread& thread, EdsReadQueue::Job job)
{
    const EdsReadQueue::Outcome outcome = state->reads.ask(job);
    if (outcome != EdsReadQueue::Outcome::runNow)
        return outcome == EdsReadQueue::Outcome::follows;
    const bool posted = thread.post([state, job = std::move(job)]() mutable { state->run(std::move(job)); });
    if (!posted)
        state->reads.abandon();
    return posted;
}

} // namespace

bool EdsCalendarConnection::read(ESourceRegistry* registry, Instant start, Instant end, QByteArray zoneId,
                                 Answer answer)
{
    return ask(state_, thread_, {EdsGObject::held(registry), start, end, std::move(zoneId), std::move(answer), false});
}

void EdsCalendarConnection::readAgain(ESourceRegistry* registry, Instant start, Instant end, QByteArray zoneId)
{
    ask(state_, thread_, {EdsGObject::held(registry), start, end, std::move(zoneId), &State::nobodyWaits, true});
}

void EdsCalendarConnection::stop()
{
    g_cancellable_cancel(state_->closing);
    thread_.stop();
}

bool EdsCalendarConnection::finish(std::chrono::steady_clock::time_point deadline)
{
    return thread_.finish(deadline);
}

} // namespace vantory
