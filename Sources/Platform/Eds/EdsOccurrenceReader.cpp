#include "Platform/Eds/EdsOccurrenceReader.h"

#include "Platform/Eds/EdsErrorText.h"
#include "Platform/Eds/EdsEventConverter.h"

#include <libecal/libecal.h>

#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace vantory {

namespace {

struct ReadFailure {
    QString reason;
    // The calendar's backend no longer knows it.
    bool closed = false;
    // The cancellable ended the read before every event was visited.
    bool cutOff = false;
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
        ReadFailure failure{EdsErrorText::describe(error), closed, bool(g_cancellable_is_cancelled(cancellable))};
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
        return ReadFailure{{}, false, true};
    return std::nullopt;
}

} // namespace

EdsOccurrenceReader::Result EdsOccurrenceReader::read(ECalClient* client, const QString& uid,
                                                      const std::optional<QString>& ownEmailAddress, Instant start,
                                                      Instant end, ICalTimezone* localZone, GCancellable* cancellable)
{
    e_cal_client_set_default_timezone(client, localZone);
    SystemCalendarContents contents{uid, ownEmailAddress, {}};
    EdsEventConverter converter(client, uid, localZone, cancellable);
    // Occurrences moved out of the window: the store's expansion leaves them at their old place,
    // since it looks only at the moved occurrences that lie in the range.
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
    if (failure)
        return {std::nullopt, failure->reason, failure->cutOff, failure->closed};
    if (!movedAway.isEmpty()) {
        contents.events.removeIf([&](const SystemCalendarEvent& event) {
            return event.uid && event.occurrenceDate && movedAway.contains({*event.uid, *event.occurrenceDate});
        });
    }
    return {std::move(contents), {}, false, false};
}

} // namespace vantory
