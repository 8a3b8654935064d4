#include "Platform/Eds/EdsCalendarConnection.h"

#include "Platform/Eds/EdsCalendarSession.h"
#include "Platform/Eds/EdsDeadline.h"
#include "Platform/Eds/EdsErrorText.h"
#include "Platform/Eds/EdsEventConverter.h"
#include "SharedCore/FileLogger.h"

#include <libecal/libecal.h>

#include <QRegularExpression>
#include <QSet>

#include <mutex>

namespace vantory {

namespace {

const FileLogger& logger()
{
    static const FileLogger instance(LogCategory::systemCalendar);
    return instance;
}

using EdsErrorText::describe;

template <typename T> std::shared_ptr<T> held(T* object)
{
    return {static_cast<T*>(g_object_ref(object)), [](T* released) { g_object_unref(released); }};
}

void cancel(GCancellable*, gpointer cancellable)
{
    g_cancellable_cancel(G_CANCELLABLE(cancellable));
}

// GIO's connection to the session bus, which the calendar clients share; nothing without one.
GDBusConnection* sessionBus(GCancellable* cancellable)
{
    return g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, nullptr);
}

// The unique name of the process that owns the client's bus name now (the calendar factory that
// serves it); empty when no process does or the bus did not say.
QByteArray currentOwner(EClient* client, GCancellable* cancellable)
{
    gchar* busName = e_client_dup_bus_name(client);
    GDBusConnection* bus = busName ? sessionBus(cancellable) : nullptr;
    QByteArray owner;
    if (bus) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
            g_variant_new("(s)", busName), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable, nullptr);
        if (reply) {
            const gchar* name = nullptr;
            g_variant_get(reply, "(&s)", &name);
            owner = name;
            g_variant_unref(reply);
        }
        g_object_unref(bus);
    }
    g_free(busName);
    return owner;
}

struct ReadFailure {
    QString reason;
    // The calendar's backend no longer knows it.
    bool closed = false;
};

using OccurrenceVisitor = std::function<void(ICalComponent*, ICalTime*, ICalTime*)>;

gboolean visitOccurrence(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer visitor, GCancellable*,
                         GError**)
{
    (*static_cast<const OccurrenceVisitor*>(visitor))(component, start, end);
    return TRUE;
}

// Whether an occurrence touches [windowStart, windowEnd); one without length when it starts there.
bool overlaps(Instant start, Instant end, Instant windowStart, Instant windowEnd)
{
    if (end > start)
        return start < windowEnd && end > windowStart;
    return start >= windowStart && start < windowEnd;
}

QByteArray queryTime(Instant instant)
{
    return instant.toUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// Visits the events that occur in [start, end), each expanded into its occurrences, and every
// stored moved or changed occurrence of a series; gives the error when the calendar could not be
// queried, or was cut off before every event was visited. A series is expanded with its moved and
// changed occurrences, which the store keeps as objects of their own: a range query of the local
// calendar returns the series alone, and the store's all-in-one expansion would then miss them. Nor
// does the range query return a series whose occurrence was moved into the range from outside it, so
// every series with recurrences is read as well; its expansion over the range yields nothing when
// nothing of it lies there.
std::optional<ReadFailure> readOccurrences(ECalClient* client, Instant start, Instant end, ICalTimezone* localZone,
                                           GCancellable* cancellable, const OccurrenceVisitor& visit,
                                           const std::function<void(ICalComponent*)>& visitMoved)
{
    QByteArray query = "(or (has-recurrences?) (occur-in-time-range? (make-time \"" + queryTime(start)
                       + "\") (make-time \"" + queryTime(end) + "\")";
    // Floating times are compared in the user's zone; its name goes into the query only when it is
    // a plain zone name.
    const QByteArray zoneId(i_cal_timezone_get_location(localZone));
    static const QRegularExpression zoneName(QStringLiteral("^[A-Za-z0-9_+/-]+$"));
    if (zoneName.match(QString::fromLatin1(zoneId)).hasMatch())
        query += " \"" + zoneId + "\"";
    query += "))";

    GSList* objects = nullptr;
    GError* error = nullptr;
    if (!e_cal_client_get_object_list_sync(client, query.constData(), &objects, cancellable, &error)) {
        // The process that serves the calendar answers that it has no such object: it closed it.
        const bool closed = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)
                            || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT)
                            || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE);
        ReadFailure failure{describe(error), closed};
        g_error_free(error);
        return failure;
    }
    QSet<QByteArray> seriesUids;
    for (GSList* item = objects; item; item = item->next) {
        auto* component = static_cast<ICalComponent*>(item->data);
        if (!e_cal_util_component_has_property(component, I_CAL_RECURRENCEID_PROPERTY))
            seriesUids.insert(QByteArray(i_cal_component_get_uid(component)));
        else
            visitMoved(component);
    }
    const time_t from = time_t(start.msecsSinceEpoch() / 1000);
    const time_t to = time_t((end.msecsSinceEpoch() + 999) / 1000);
    for (GSList* item = objects; item && !g_cancellable_is_cancelled(cancellable); item = item->next) {
        auto* component = static_cast<ICalComponent*>(item->data);
        // A changed occurrence comes with its series.
        if (e_cal_util_component_has_property(component, I_CAL_RECURRENCEID_PROPERTY)
            && seriesUids.contains(QByteArray(i_cal_component_get_uid(component))))
            continue;
        e_cal_client_generate_instances_for_object_sync(client, component, from, to, cancellable, &visitOccurrence,
                                                        const_cast<OccurrenceVisitor*>(&visit));
    }
    g_slist_free_full(objects, g_object_unref);
    // Cut off by the deadline or the stop while the occurrences were gathered: what was gathered so
    // far is only part of the calendar, and kept it would stand for all of it.
    if (g_cancellable_is_cancelled(cancellable))
        return ReadFailure{QStringLiteral("cut off"), false};
    return std::nullopt;
}

} // namespace

struct EdsCalendarConnection::State {
    // What one attempt at the calendar gave: its contents, or why not.
    struct Attempt {
        std::optional<SystemCalendarContents> contents;
        // Why the calendar is skipped, unless it was cut off by the deadline or the store's end.
        QString skip;
        LogLevel skipLevel = LogLevel::error;
        // The process the calendar was opened in, or was being opened in, is gone or has closed
        // it: a client opened afresh reaches the backend that serves it now.
        bool backendGone = false;
    };

    // What one read asks of the calendar.
    struct Request {
        std::shared_ptr<ESourceRegistry> registry;
        Instant start;
        Instant end;
        QByteArray zoneId;
    };

    const QString uid;
    const std::shared_ptr<EdsCalendarSession> session;
    // Cancelled when the connection stops, also by the store's stop: everything the calendar waits
    // for ends at once.
    GCancellable* const closing = g_cancellable_new();
    gulong stoppingHandler = 0;
    // Guards `busy` and `again`.
    std::mutex asking;
    // A read was asked for and has not ended.
    bool busy = false;
    // A read asked for, for nobody, while another ran: it follows that one.
    std::optional<Request> again;

    // The thread's own.
    ESourceRegistry* registry = nullptr;
    ECalClient* client = nullptr;
    std::optional<QString> ownEmailAddress;
    // The process that served the calendar when it was opened: the client is bound to it.
    QByteArray owner;

    State(QString calendarUid, std::shared_ptr<EdsCalendarSession> calendarSession)
        : uid(std::move(calendarUid)),
          session(std::move(calendarSession))
    {
        // Called at once when the store is stopping already.
        stoppingHandler = g_cancellable_connect(session->stopping(), G_CALLBACK(&cancel), closing, nullptr);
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
        closeClient();
        g_clear_object(&registry);
    }

    void closeClient()
    {
        if (!client)
            return;
        g_signal_handlers_disconnect_by_data(client, this);
        session->watches().unwatch(uid);
        g_clear_object(&client);
        ownEmailAddress.reset();
        owner.clear();
    }

    // Between reads: the process that served the open calendar left the bus. The calendar is opened
    // again and watched anew at once, so that later changes are reported without waiting for the
    // next read.
    static void onBackendDied(EClient* client, gpointer self) { static_cast<State*>(self)->backendDied(client); }

    void backendDied(EClient* died)
    {
        if (E_CLIENT(client) != died || !registry || ending())
            return;
        auto deadline = std::make_unique<EdsDeadline>(session->timeout(), closing);
        const Attempt opened = retryWhileGone(deadline, Attempt{{}, {}, LogLevel::error, true}, [&] {
            Attempt attempt;
            if (openClient(attempt)) {
                finishOpen(deadline->cancellable(), true);
                attempt.contents.emplace();
            }
            return attempt;
        });
        if (!opened.contents && !ending())
            conclude(opened, *deadline);
    }

    // Opens the calendar, with nothing but the stop to cut the open short. False when it cannot be
    // opened; `attempt` then says why.
    bool openClient(Attempt& attempt)
    {
        if (ending())
            return false;
        ESource* source = e_source_registry_ref_source(registry, uid.toUtf8().constData());
        if (!source) {
            attempt.skip = QStringLiteral("Calendar %1 is no longer in the registry").arg(uid);
            attempt.skipLevel = LogLevel::notice;
            return false;
        }
        GError* error = nullptr;
        const quint64 lossesBefore = session->losses().count();
        // (guint32) -1: take what the calendar holds now rather than wait for a remote account to
        // come online; the view reports what arrives later.
        EClient* opened =
            e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), closing, &error);
        g_object_unref(source);
        if (!opened) {
            // Cut off by the stop, nothing is wrong with the calendar; a process of the store that
            // left the bus meanwhile took the open with it.
            if (!g_cancellable_is_cancelled(closing)) {
                // A real failure, unless the store lost a process meanwhile (a bus that does not
                // answer ends the read anyway, as its end).
                const std::optional<quint64> lossesAfter = session->losses().countAfterRoundTrip(closing);
                if (lossesAfter && *lossesAfter != lossesBefore)
                    attempt.backendGone = true;
                else
                    attempt.skip =
                        QStringLiteral("Calendar %1 could not be opened and is skipped: %2").arg(uid, describe(error));
            }
            g_error_free(error);
            return false;
        }
        client = E_CAL_CLIENT(opened);
        return true;
    }

    // What a calendar just opened needs before it is read: the process bound to it, its own address
    // and a watch, all within the read's deadline.
    void finishOpen(GCancellable* cancellable, bool anew)
    {
        owner = currentOwner(E_CLIENT(client), cancellable);
        g_signal_connect(client, "backend-died", G_CALLBACK(&State::onBackendDied), this);
        gchar* email = nullptr;
        if (e_client_get_backend_property_sync(E_CLIENT(client), E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS, &email,
                                               cancellable, nullptr)
            && email && *email)
            ownEmailAddress = QString::fromUtf8(email);
        g_free(email);
        // Watched before it is read: a change made meanwhile is reported, or is in the read.
        session->watches().watch(uid, client, cancellable, anew);
    }

    // Reads the calendar, opened first when it is not open yet.
    Attempt readOnce(Instant start, Instant end, ICalTimezone* localZone, std::unique_ptr<EdsDeadline>& deadline)
    {
        Attempt attempt;
        if (!client) {
            if (!openClient(attempt))
                return attempt;
            // The open went on past the read's deadline: now that the calendar answered, it is read.
            if (deadline->passed() && !ending())
                deadline = std::make_unique<EdsDeadline>(session->timeout(), closing);
            finishOpen(deadline->cancellable(), false);
        }
        GCancellable* cancellable = deadline->cancellable();
        e_cal_client_set_default_timezone(client, localZone);

        SystemCalendarContents contents{uid, ownEmailAddress, {}};
        EdsEventConverter converter(client, uid, localZone, cancellable);
        // Occurrences moved out of the window: the store's expansion leaves them at their old
        // place, since it looks only at the moved occurrences that lie in the range.
        QSet<std::pair<QString, Instant>> movedAway;
        const std::optional<ReadFailure> failure = readOccurrences(
            client, start, end, localZone, cancellable,
            [&](ICalComponent* component, ICalTime* instanceStart, ICalTime* instanceEnd) {
                auto event = converter.convert(component, instanceStart, instanceEnd);
                // The series' expansion is clipped to the window here, whatever the store gives.
                if (event && overlaps(event->start, event->end, start, end))
                    contents.events.append(std::move(*event));
            },
            [&](ICalComponent* component) {
                const auto moved = converter.moved(component);
                if (moved && !overlaps(moved->start, moved->end, start, end))
                    movedAway.insert({QString::fromUtf8(i_cal_component_get_uid(component)), moved->original});
            });
        if (!movedAway.isEmpty()) {
            contents.events.removeIf([&](const SystemCalendarEvent& event) {
                return event.uid && event.occurrenceDate && movedAway.contains({*event.uid, *event.occurrenceDate});
            });
        }
        if (!failure) {
            attempt.contents = std::move(contents);
        } else if (!g_cancellable_is_cancelled(cancellable)) {
            attempt.backendGone =
                failure->closed || owner.isEmpty() || currentOwner(E_CLIENT(client), cancellable) != owner;
            attempt.skip = QStringLiteral("Calendar %1 could not be read and is skipped: %2").arg(uid, failure->reason);
        }
        return attempt;
    }

    // While the calendar's backend is gone, opens the calendar afresh and makes `attempt` again,
    // until the deadline: a calendar factory that ends again while the calendar is opened (killed, or
    // quitting on its own) costs no reminder. Between two opens the pause doubles, so that a factory
    // that keeps ending is not started in a busy loop. Nothing is opened once the store stops or its
    // bus is gone.
    Attempt retryWhileGone(const std::unique_ptr<EdsDeadline>& deadline, Attempt first,
                           const std::function<Attempt()>& attempt)
    {
        Attempt result = std::move(first);
        std::chrono::milliseconds pause = session->reopenPause();
        for (int lost = 1; result.backendGone && !ending(); ++lost) {
            logger().notice(lost == 1
                                ? QStringLiteral("Calendar %1 lost its backend and is opened again").arg(uid)
                                : QStringLiteral("Calendar %1 lost its backend again and is opened again").arg(uid));
            closeClient();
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
    void conclude(const Attempt& attempt, const EdsDeadline& deadline)
    {
        if (attempt.backendGone)
            session->reportSkip(uid, QStringLiteral("Calendar %1 kept losing its backend and is skipped").arg(uid));
        else if (deadline.passed())
            session->reportSkip(uid, QStringLiteral("Calendar %1 did not answer in time and is skipped").arg(uid));
        else if (!attempt.skip.isEmpty())
            session->reportSkip(uid, attempt.skip, attempt.skipLevel);
        closeClient();
    }

    // Reads the calendar for `answer`, then each read asked for meanwhile by `readAgain`.
    void readJob(Request request, Answer answer)
    {
        for (std::optional<Request> next = std::move(request); next; answer = &nobodyWaits) {
            const std::optional<SystemCalendarContents> contents = readContents(*next);
            const bool changed = contents && session->keepIfChanged(*contents, closing);
            {
                const std::lock_guard lock(asking);
                next = std::exchange(again, std::nullopt);
                busy = next.has_value();
            }
            // Nobody waits for this read any more: the store says its calendars changed, so that what
            // the calendar gave late is read.
            if (!answer(contents) && changed)
                session->watches().notifyChanged();
        }
    }

    static bool nobodyWaits(const std::optional<SystemCalendarContents>&) { return false; }

    // What one read gave: nothing when it was skipped (see `conclude`) or cut off by the stop.
    std::optional<SystemCalendarContents> readContents(const Request& request)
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
        Attempt read = retryWhileGone(deadline, attemptRead(), attemptRead);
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

// Posts the read to the calendar's thread, unless one runs already: then a read `forNobody` follows
// it, and any other is refused.
bool ask(const std::shared_ptr<EdsCalendarConnection::State>& state, EdsJobThread& thread,
         EdsCalendarConnection::State::Request request, EdsCalendarConnection::Answer answer, bool forNobody)
{
    {
        const std::lock_guard lock(state->asking);
        if (state->busy) {
            if (forNobody)
                state->again = std::move(request);
            return false;
        }
        state->busy = true;
    }
    const bool posted = thread.post([state, request = std::move(request), answer = std::move(answer)] {
        state->readJob(request, answer);
    });
    if (!posted) {
        const std::lock_guard lock(state->asking);
        state->busy = false;
    }
    return posted;
}

} // namespace

bool EdsCalendarConnection::read(ESourceRegistry* registry, Instant start, Instant end, QByteArray zoneId,
                                 Answer answer)
{
    return ask(state_, thread_, {held(registry), start, end, std::move(zoneId)}, std::move(answer), false);
}

void EdsCalendarConnection::readAgain(ESourceRegistry* registry, Instant start, Instant end, QByteArray zoneId)
{
    ask(state_, thread_, {held(registry), start, end, std::move(zoneId)}, &State::nobodyWaits, true);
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
