/*
 * Turns libical components into plain event records. Both entry points, convert and moved, pass
 * their times through instant, which picks the zone a time is read in. convert is handed the start
 * and end of an occurrence by its caller, whereas moved reads them from the component's own
 * properties through propertyInstant, which looks up a TZID with zoneNamed. The zones found stay
 * in a table for the converter's life, so reading many components with one converter looks each
 * name up once.
 */
#include "Platform/Eds/EdsEventConverter.h"

#include "LauncherCore/Calendars/SystemCalendarEventID.h"

#include <libecal/libecal.h>

#include <algorithm>

namespace vantory {

namespace {

// Keeps null apart from empty: a null pointer gives nullopt, an empty string gives an empty
// QString.
std::optional<QString> text(const gchar* utf8)
{
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

// Takes ownership of a string libical hands over.
std::optional<QString> adopt(gchar* utf8)
{
    std::optional<QString> result = text(utf8);
    g_free(utf8);
    return result;
}

// Upper-cased so that accepted and ACCEPTED, which iCalendar treats alike, reach the record in one
// form.
std::optional<QString> parameter(ICalProperty* property, const char* name)
{
    std::optional<QString> value = adopt(i_cal_property_get_parameter_as_string(property, name));
    if (value)
        *value = value->toUpper();
    return value;
}

// Walks the properties of one kind; `visit` borrows each.
template <typename Visit> void forEachProperty(ICalComponent* component, ICalPropertyKind kind, Visit visit)
{
    // The component itself holds the position of the walk, so a visitor must not start another
    // walk over the same component. Each step returns a new reference, released after the visit; a
    // visitor copies what it wants to keep.
    for (ICalProperty* property = i_cal_component_get_first_property(component, kind); property;
         property = i_cal_component_get_next_property(component, kind)) {
        visit(property);
        g_object_unref(property);
    }
}

SystemCalendarAttendee attendee(ICalProperty* property, const gchar* address)
{
    std::optional<QString> name = adopt(i_cal_property_get_parameter_as_string(property, "CN"));
    return {name, text(address), parameter(property, "ROLE"), parameter(property, "PARTSTAT")};
}

} // namespace

EdsEventConverter::EdsEventConverter(ECalClient* client, QString calendarUid, ICalTimezone* localZone,
                                     GCancellable* cancellable)
    : client_(client),
      calendarUid_(std::move(calendarUid)),
      localZone_(localZone),
      cancellable_(cancellable)
{
}

// Asks the calendar first, since it can define zones of its own, then the built-in table, and
// settles for the local zone. The fallback is stored as well, so an unknown name is not asked for
// again.
ICalTimezone* EdsEventConverter::zoneNamed(const char* tzid)
{
    const QByteArray key(tzid);
    if (const auto found = zones_.constFind(key); found != zones_.cend())
        return *found;
    ICalTimezone* zone = nullptr;
    if (!e_cal_client_get_timezone_sync(client_, tzid, &zone, cancellable_, nullptr) || !zone)
        zone = i_cal_timezone_get_builtin_timezone(tzid);
    if (!zone)
        zone = localZone_;
    zones_.insert(key, zone);
    return zone;
}

std::optional<Instant> EdsEventConverter::instant(ICalTime* time, ICalTimezone* zone) const
{
    if (!time || i_cal_time_is_null_time(time))
        return std::nullopt;
    // UTC wins over the zone passed in, and a date without a time ignores it: an all-day start on
    // 1 July, in a local zone two hours ahead of UTC, becomes 30 June 22:00 UTC.
    if (i_cal_time_is_utc(time))
        zone = i_cal_timezone_get_utc_timezone();
    else if (i_cal_time_is_date(time) || !zone)
        zone = localZone_;
    return Instant::fromSecsSinceEpoch(i_cal_time_as_timet_with_zone(time, zone));
}

std::optional<SystemCalendarEvent> EdsEventConverter::convert(ICalComponent* component, ICalTime* start, ICalTime* end)
{
    const std::optional<QString> uid = text(i_cal_component_get_uid(component));
    const auto startInstant = instant(start, i_cal_time_get_timezone(start));
    if (!uid || uid->isEmpty() || !startInstant)
        return std::nullopt;

    SystemCalendarEvent event;
    event.eventIdentifier = SystemCalendarEventID::make(calendarUid_, *uid);
    event.uid = uid;
    event.title = text(i_cal_component_get_summary(component)).value_or(QString());
    event.start = *startInstant;
    // Without a readable end the occurrence has no length and ends where it starts.
    event.end = instant(end, i_cal_time_get_timezone(end)).value_or(event.start);
    event.isAllDay = i_cal_time_is_date(start);
    event.location = text(i_cal_component_get_location(component));
    event.notes = text(i_cal_component_get_description(component));

    forEachProperty(component, I_CAL_URL_PROPERTY, [&](ICalProperty* property) {
        if (!event.url)
            event.url = text(i_cal_property_get_url(property));
    });
    // The last STATUS wins, while for the URL and the organizer the first one found is kept.
    forEachProperty(component, I_CAL_STATUS_PROPERTY, [&](ICalProperty* property) {
        event.status = adopt(i_cal_property_get_value_as_string(property));
        if (event.status)
            *event.status = event.status->toUpper();
    });
    forEachProperty(component, I_CAL_X_PROPERTY, [&](ICalProperty* property) {
        if (g_ascii_strcasecmp(i_cal_property_get_x_name(property), "X-MICROSOFT-CDO-BUSYSTATUS") == 0)
            event.busyStatus = adopt(i_cal_property_get_value_as_string(property));
    });
    forEachProperty(component, I_CAL_ORGANIZER_PROPERTY, [&](ICalProperty* property) {
        if (!event.organizer)
            event.organizer = attendee(property, i_cal_property_get_organizer(property));
    });
    forEachProperty(component, I_CAL_ATTENDEE_PROPERTY, [&](ICalProperty* property) {
        event.attendees.append(attendee(property, i_cal_property_get_attendee(property)));
    });
    // The store writes RECURRENCE-ID on every occurrence of a recurring event.
    event.occurrenceDate = propertyInstant(component, I_CAL_RECURRENCEID_PROPERTY, &i_cal_property_get_recurrenceid);
    return event;
}

std::optional<Instant> EdsEventConverter::propertyInstant(ICalComponent* component, int kind,
                                                          ICalTime* (*value)(ICalProperty*))
{
    std::optional<Instant> result;
    ICalProperty* property = i_cal_component_get_first_property(component, ICalPropertyKind(kind));
    if (!property)
        return result;
    // A TZID is a parameter that libical leaves unresolved in a component read on its own.
    ICalTime* time = value(property);
    ICalParameter* tzid = i_cal_property_get_first_parameter(property, I_CAL_TZID_PARAMETER);
    // Without a TZID the null zone makes instant use the local zone, unless the value is marked as
    // UTC.
    result = instant(time, tzid ? zoneNamed(i_cal_parameter_get_tzid(tzid)) : nullptr);
    if (tzid)
        g_object_unref(tzid);
    if (time)
        g_object_unref(time);
    g_object_unref(property);
    return result;
}

std::optional<EdsEventConverter::Moved> EdsEventConverter::moved(ICalComponent* component)
{
    const std::optional<Instant> original =
        propertyInstant(component, I_CAL_RECURRENCEID_PROPERTY, &i_cal_property_get_recurrenceid);
    const std::optional<Instant> start =
        propertyInstant(component, I_CAL_DTSTART_PROPERTY, &i_cal_property_get_dtstart);
    if (!original || !start)
        return std::nullopt;
    std::optional<Instant> end = propertyInstant(component, I_CAL_DTEND_PROPERTY, &i_cal_property_get_dtend);
    // iCalendar allows a DURATION in place of DTEND: a start at 10:00 with PT1H30M adds 5400
    // seconds and ends at 11:30.
    if (!end) {
        ICalProperty* duration = i_cal_component_get_first_property(component, I_CAL_DURATION_PROPERTY);
        if (duration) {
            ICalDuration* length = i_cal_property_get_duration(duration);
            end = start->addSecs(i_cal_duration_as_int(length));
            g_object_unref(length);
            g_object_unref(duration);
        }
    }
    // A missing end, or one before the start, becomes the start, so the length is zero at least.
    return Moved{*original, *start, std::max(*start, end.value_or(*start))};
}

} // namespace vantory
