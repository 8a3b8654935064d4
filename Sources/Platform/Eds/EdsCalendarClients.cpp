#include "Platform/Eds/EdsCalendarClients.h"

#include "Platform/Eds/EdsCalendarWatches.h"
#include "Platform/Eds/EdsDeadline.h"
#include "Platform/Eds/EdsErrorText.h"
#include "Platform/Eds/EdsEventConverter.h"
#include "Platform/Eds/EdsServiceLosses.h"
#include "SharedCore/FileLogger.h"

#include <libecal/libecal.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace vantory {

namespace {

const FileLogger& logger()
{
    static const FileLogger instance(LogCategory::systemCalendar);
    return instance;
}

using EdsErrorText::describe;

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
// queried. A series is expanded with its moved and changed occurrences, which the store keeps as
// objects of their own: a range query of the local calendar returns the series alone, and the
// store's all-in-one expansion would then miss them. Nor does the range query return a series
// whose occurrence was moved into the range from outside it, so every series with recurrences is
// read as well; its expansion over the range yields nothing when nothing of it lies there.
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
    return std::nullopt;
}

} // namespace

struct EdsCalendarClients::State {
    struct Calendar {
        ECalClient* client = nullptr;
        std::optional<QString> ownEmailAddress;
        // The process that served the calendar when it was opened: the client is bound to it.
        QByteArray owner;
    };

    // What one attempt at a calendar gave: its contents, or why not.
    struct Attempt {
        std::optional<SystemCalendarContents> contents;
        // Why the calendar is skipped, unless it was cut off by the deadline or the store's end.
        QString skip;
        LogLevel skipLevel = LogLevel::error;
        // The process the calendar was opened in, or was being opened in, is gone or has closed
        // it: a client opened afresh reaches the backend that serves it now.
        bool backendGone = false;
    };

    std::chrono::seconds timeout;
    std::chrono::milliseconds reopenPause;
    // Cancelled once, from any thread, when the store stops: the read under way ends at once and no
    // other calendar is opened or read.
    GCancellable* stopping = g_cancellable_new();
    // The reader thread's alone.
    QHash<QString, Calendar> calendars;
    // The last reason each calendar was skipped for: a calendar that keeps failing the same way is
    // tried at every read but logged once, until it reads or fails otherwise.
    QHash<QString, QString> skipped;
    // The registry of the last read, for the calendars opened again between reads.
    ESourceRegistry* registry = nullptr;
    // GIO's session connection, held from the first read on: once it is closed the session is
    // ending, and nothing is opened on it (GIO would ask a closed connection for its signals).
    GDBusConnection* bus = nullptr;
    bool busGoneLogged = false;
    EdsServiceLosses losses;
    EdsCalendarWatches watches;

    void reportSkip(const QString& uid, const QString& message, LogLevel level = LogLevel::error)
    {
        const auto last = skipped.constFind(uid);
        if (last != skipped.cend() && *last == message)
            return;
        skipped.insert(uid, message);
        if (level == LogLevel::error)
            logger().error(message);
        else
            logger().notice(message);
    }

    ~State()
    {
        closeAll();
        if (bus)
            g_object_unref(bus);
        g_object_unref(stopping);
    }

    void closeAll()
    {
        const QStringList uids = calendars.keys();
        for (const QString& uid : uids)
            forget(uid);
        g_clear_object(&registry);
    }

    void forget(const QString& uid)
    {
        const auto found = calendars.constFind(uid);
        if (found == calendars.cend())
            return;
        g_signal_handlers_disconnect_by_data(found->client, this);
        watches.unwatch(uid);
        g_object_unref(found->client);
        calendars.erase(found);
    }

    // The store stops, or its session bus is gone: nothing is opened or read any more.
    bool ending()
    {
        if (g_cancellable_is_cancelled(stopping))
            return true;
        if (!bus || !g_dbus_connection_is_closed(bus))
            return false;
        if (!busGoneLogged) {
            busGoneLogged = true;
            logger().notice(QStringLiteral("The session bus is gone: calendars are no longer opened or read"));
        }
        return true;
    }

    // Takes up the registry and the session connection of a read.
    void adopt(ESourceRegistry* readRegistry, GCancellable* cancellable)
    {
        if (registry != readRegistry) {
            g_clear_object(&registry);
            registry = E_SOURCE_REGISTRY(g_object_ref(readRegistry));
        }
        if (!bus)
            bus = sessionBus(cancellable);
        if (bus)
            losses.watch(bus);
    }

    // On the reader thread, between reads: the process that served an open calendar left the bus.
    // The calendar is opened again and watched anew at once, so that later changes are reported
    // without waiting for the next read.
    static void onBackendDied(EClient* client, gpointer self) { static_cast<State*>(self)->backendDied(client); }

    void backendDied(EClient* client)
    {
        QString uid;
        for (auto it = calendars.cbegin(); it != calendars.cend() && uid.isEmpty(); ++it) {
            if (E_CLIENT(it->client) == client)
                uid = it.key();
        }
        if (uid.isEmpty() || !registry || ending())
            return;
        const EdsDeadline deadline(timeout, stopping);
        const Attempt opened = retryWhileGone(uid, deadline, Attempt{{}, {}, LogLevel::error, true}, [&] {
            Attempt attempt;
            if (const auto calendar = acquire(uid, deadline.cancellable(), attempt, true)) {
                g_object_unref(calendar->client);
                attempt.contents.emplace();
            }
            return attempt;
        });
        if (!opened.contents && !ending())
            conclude(uid, opened, deadline);
    }

    // Opens a calendar and watches it. Nothing when it cannot be opened; `attempt` then says why.
    std::optional<Calendar> open(const QString& uid, GCancellable* cancellable, Attempt& attempt, bool anew)
    {
        if (ending())
            return std::nullopt;
        ESource* source = e_source_registry_ref_source(registry, uid.toUtf8().constData());
        if (!source) {
            attempt.skip = QStringLiteral("Calendar %1 is no longer in the registry").arg(uid);
            attempt.skipLevel = LogLevel::notice;
            return std::nullopt;
        }
        GError* error = nullptr;
        const quint64 lossesBefore = losses.count();
        // (guint32) -1: take what the calendar holds now rather than wait for a remote account to
        // come online; the view reports what arrives later.
        EClient* client =
            e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), cancellable, &error);
        g_object_unref(source);
        if (!client) {
            // Cut off by the stop or the deadline, nothing is wrong with the calendar; a process of
            // the store that left the bus meanwhile took the open with it.
            if (!g_cancellable_is_cancelled(cancellable)) {
                // A real failure, unless the store lost a process meanwhile (a bus that does not
                // answer ends the read anyway, as its end or the deadline).
                const std::optional<quint64> lossesAfter = losses.countAfterRoundTrip(cancellable);
                if (lossesAfter && *lossesAfter != lossesBefore)
                    attempt.backendGone = true;
                else
                    attempt.skip =
                        QStringLiteral("Calendar %1 could not be opened and is skipped: %2").arg(uid, describe(error));
            }
            g_error_free(error);
            return std::nullopt;
        }
        Calendar calendar;
        calendar.client = E_CAL_CLIENT(client);
        calendar.owner = currentOwner(client, cancellable);
        g_signal_connect(client, "backend-died", G_CALLBACK(&State::onBackendDied), this);

        gchar* email = nullptr;
        if (e_client_get_backend_property_sync(client, E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS, &email, cancellable,
                                               nullptr)
            && email && *email)
            calendar.ownEmailAddress = QString::fromUtf8(email);
        g_free(email);
        // Watched before it is read: a change made meanwhile is reported, or is in the read.
        watches.watch(uid, calendar.client, cancellable, anew);
        return calendar;
    }

    // An open calendar, with a reference for the caller.
    std::optional<Calendar> acquire(const QString& uid, GCancellable* cancellable, Attempt& attempt, bool anew)
    {
        if (const auto found = calendars.constFind(uid); found != calendars.cend()) {
            g_object_ref(found->client);
            return *found;
        }
        std::optional<Calendar> opened = open(uid, cancellable, attempt, anew);
        if (opened) {
            g_object_ref(opened->client);
            calendars.insert(uid, *opened);
        }
        return opened;
    }

    // Reads one calendar, opened first when it is not open yet.
    Attempt readCalendar(const QString& uid, Instant start, Instant end, ICalTimezone* localZone,
                         GCancellable* cancellable)
    {
        Attempt attempt;
        const auto calendar = acquire(uid, cancellable, attempt, false);
        if (!calendar)
            return attempt;
        e_cal_client_set_default_timezone(calendar->client, localZone);

        SystemCalendarContents contents{uid, calendar->ownEmailAddress, {}};
        EdsEventConverter converter(calendar->client, uid, localZone, cancellable);
        // Occurrences moved out of the window: the store's expansion leaves them at their old
        // place, since it looks only at the moved occurrences that lie in the range.
        QSet<std::pair<QString, Instant>> movedAway;
        const std::optional<ReadFailure> failure = readOccurrences(
            calendar->client, start, end, localZone, cancellable,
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
            attempt.backendGone = failure->closed || calendar->owner.isEmpty()
                                  || currentOwner(E_CLIENT(calendar->client), cancellable) != calendar->owner;
            attempt.skip = QStringLiteral("Calendar %1 could not be read and is skipped: %2").arg(uid, failure->reason);
        }
        g_object_unref(calendar->client);
        return attempt;
    }

    // While a calendar's backend is gone, opens the calendar afresh and makes `attempt` again, until
    // the deadline: a calendar factory that ends again while the calendar is opened (killed, or
    // quitting on its own) costs no reminder. Between two opens the pause doubles, so that a factory
    // that keeps ending is not started in a busy loop. Nothing is opened once the store stops or its
    // bus is gone.
    Attempt retryWhileGone(const QString& uid, const EdsDeadline& deadline, Attempt first,
                           const std::function<Attempt()>& attempt)
    {
        Attempt result = std::move(first);
        std::chrono::milliseconds pause = reopenPause;
        for (int lost = 1; result.backendGone && !ending(); ++lost) {
            logger().notice(lost == 1
                                ? QStringLiteral("Calendar %1 lost its backend and is opened again").arg(uid)
                                : QStringLiteral("Calendar %1 lost its backend again and is opened again").arg(uid));
            forget(uid);
            if (lost > 1) {
                if (!deadline.pause(pause))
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
    void conclude(const QString& uid, const Attempt& attempt, const EdsDeadline& deadline)
    {
        if (attempt.backendGone)
            reportSkip(uid, QStringLiteral("Calendar %1 kept losing its backend and is skipped").arg(uid));
        else if (deadline.passed())
            reportSkip(uid, QStringLiteral("Calendar %1 did not answer in time and is skipped").arg(uid));
        else if (!attempt.skip.isEmpty())
            reportSkip(uid, attempt.skip, attempt.skipLevel);
        forget(uid);
    }
};

EdsCalendarClients::EdsCalendarClients(std::chrono::seconds calendarTimeout, std::chrono::milliseconds reopenPause)
    : state_(std::make_shared<State>())
{
    state_->timeout = calendarTimeout;
    state_->reopenPause = reopenPause;
}

EdsCalendarClients::~EdsCalendarClients() = default;

QList<SystemCalendarContents> EdsCalendarClients::read(ESourceRegistry* registry, const QStringList& calendarUids,
                                                       Instant start, Instant end, const QByteArray& zoneId)
{
    ICalTimezone* localZone = i_cal_timezone_get_builtin_timezone(zoneId.constData());
    if (!localZone)
        localZone = i_cal_timezone_get_utc_timezone();

    QList<SystemCalendarContents> result;
    state_->adopt(registry, state_->stopping);
    for (const QString& uid : calendarUids) {
        if (state_->ending())
            break;
        const EdsDeadline deadline(state_->timeout, state_->stopping);
        const auto readAgain = [&] { return state_->readCalendar(uid, start, end, localZone, deadline.cancellable()); };
        State::Attempt read = state_->retryWhileGone(uid, deadline, readAgain(), readAgain);
        // What a read cut off by the stop gave is not the calendar's.
        if (state_->ending())
            break;
        if (!read.contents) {
            state_->conclude(uid, read, deadline);
            continue;
        }
        state_->skipped.remove(uid);
        result.append(std::move(*read.contents));
    }
    return result;
}

void EdsCalendarClients::forget(const QString& calendarUid)
{
    state_->forget(calendarUid);
}

void EdsCalendarClients::stop()
{
    g_cancellable_cancel(state_->stopping);
    state_->watches.stop();
}

bool EdsCalendarClients::finishWatches(std::chrono::steady_clock::time_point deadline)
{
    return state_->watches.finish(deadline);
}

void EdsCalendarClients::closeAll()
{
    state_->closeAll();
}

void EdsCalendarClients::setChangeHandler(std::function<void()> handler)
{
    state_->watches.setChangeHandler(std::move(handler));
}

} // namespace vantory
