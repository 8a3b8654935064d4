/*
 * Filters calendar-store events and turns the kept ones into meetings ordered by start. The list
 * function finds the descriptor of each calendar and passes its events one by one to the
 * single-event mapping. That mapping applies the status and all-day filters, looks for a join
 * link, and only then builds the participants, whose addresses are normalised so that the user can
 * be recognised among them. No state is kept here between calls.
 */
#include "LauncherCore/Calendars/SystemCalendarEventMapper.h"

#include "LauncherCore/Calendars/CalendarEventRules.h"
#include "LauncherCore/Links/MeetingPlatforms.h"
#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"
#include "SharedCore/WhiteSpace.h"

#include <QHash>

#include <algorithm>

namespace vantory::SystemCalendarEventMapper {

namespace {

bool equalsIgnoringCase(const std::optional<QString>& text, QStringView value)
{
    // An absent text matches no value, so an event without a status is not cancelled.
    return text && QString::compare(*text, value, Qt::CaseInsensitive) == 0;
}

// The scheme of a calendar address as URL syntax writes it (letter, then letters, digits, "+",
// "-" or "."), or nothing.
QStringView scheme(QStringView address)
{
    const qsizetype colon = address.indexOf(u':');
    // No colon (-1) and a leading colon (0) both mean there is no scheme.
    if (colon <= 0)
        return {};
    for (qsizetype i = 0; i < colon; ++i) {
        const char16_t c = address[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        // Digits and signs count only after the first character: "x-a:b" has the scheme "x-a",
        // while "1a:b" has none.
        if (!(letter || (i > 0 && other)))
            return {};
    }
    // The result is a view into the address, so it must not outlive that text.
    return address.first(colon);
}

} // namespace

bool isCancelled(const SystemCalendarEvent& event)
{
    return equalsIgnoringCase(event.status, u"CANCELLED");
}

bool isTentative(const SystemCalendarEvent& event)
{
    // The busy status is kept as the event wrote it, so it is trimmed before the comparison; the
    // status is compared untrimmed.
    return equalsIgnoringCase(event.status, u"TENTATIVE")
           || equalsIgnoringCase(trimmedNonEmpty(event.busyStatus), u"TENTATIVE");
}

std::optional<QString> emailAddress(const std::optional<QString>& calendarAddress)
{
    const std::optional<QString> address = trimmedNonEmpty(calendarAddress);
    if (!address)
        return std::nullopt;
    // Counts the six letters of "mailto" and the colon.
    static constexpr qsizetype mailtoLength = 7;
    if (scheme(*address).compare(u"mailto", Qt::CaseInsensitive) == 0) {
        const auto decoded = Url::percentDecode(QStringView(*address).sliced(mailtoLength));
        if (!decoded)
            return std::nullopt;
        // Header fields after the question mark are cut off: "mailto:a@b?subject=Hi" gives "a@b".
        const QStringList pieces = decoded->split(u'?', Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            return std::nullopt;
        return trimmedNonEmpty(QStringView(pieces.first()));
    }
    // Text that cannot be decoded is used as written here, whereas after "mailto:" it gives
    // nothing.
    const QString decoded = Url::percentDecode(*address).value_or(*address);
    if (!decoded.contains(u'@'))
        return std::nullopt;
    return trimmedNonEmpty(QStringView(decoded));
}

MeetingParticipant participant(const SystemCalendarAttendee& attendee, const std::optional<QString>& ownEmailAddress,
                               std::optional<MeetingParticipant::Role> forcedRole)
{
    const std::optional<QString> email = emailAddress(attendee.address);
    const std::optional<QString> own = trimmedNonEmpty(ownEmailAddress);
    // Both addresses must be present, so an attendee without an address is not taken for the user
    // when the user's own is unknown too.
    const bool isCurrentUser = email && own && QString::compare(*email, *own, Qt::CaseInsensitive) == 0;
    return MeetingParticipant(attendee.name, email, forcedRole.value_or(CalendarEventRules::role(attendee.role)),
                              CalendarEventRules::status(attendee.participationStatus), isCurrentUser);
}

std::optional<Meeting> meeting(const SystemCalendarEvent& event, const CalendarDescriptor& calendar,
                               const std::optional<QString>& ownEmailAddress, const Filter& filter)
{
    // This test comes before the filter's switches because none of them can bring a cancelled
    // event back.
    if (isCancelled(event))
        return std::nullopt;
    const bool tentative = isTentative(event);
    if (tentative && !filter.includeMaybeEvents)
        return std::nullopt;
    if (event.isAllDay && !filter.includeAllDayEvents)
        return std::nullopt;
    std::optional<Url> directURL;
    // A missing or blank URL leaves the direct link empty; the location and notes can still supply
    // the join link.
    if (const auto text = trimmedNonEmpty(event.url))
        directURL = Url::parse(*text);
    const std::optional<Url> joinURL = MeetingURLExtractor::extract(directURL, event.location, event.notes);
    // The link found here, not the event's raw URL, decides whether the event counts as having
    // one.
    if (!joinURL && !filter.includeEventsWithoutLinks)
        return std::nullopt;

    QList<MeetingParticipant> participants;
    participants.reserve(event.attendees.size());
    for (const SystemCalendarAttendee& attendee : event.attendees)
        participants.append(participant(attendee, ownEmailAddress));
    std::optional<MeetingParticipant> organizer;
    // The organizer is mapped separately and not added to the participants, so the attendee count
    // covers only the event's attendee list.
    if (event.organizer)
        organizer = participant(*event.organizer, ownEmailAddress, MeetingParticipant::Role::organizer);

    // The identifier is built from the occurrence's current start, so moving an occurrence changes
    // it; the original occurrence date is carried separately.
    return Meeting({
        .id = MeetingOccurrenceID::make(event.eventIdentifier, event.start),
        .title = event.title,
        .startDate = event.start,
        .endDate = event.end,
        .url = joinURL,
        .platform = MeetingPlatforms::detect(joinURL),
        .calendarIdentifier = calendar.id,
        .isAllDay = event.isAllDay,
        .isMaybe = tentative,
        .calendarName = calendar.title,
        .calendarColorHex = calendar.colorHex,
        .attendeeCount = int(event.attendees.size()),
        .location = event.location,
        .notes = event.notes,
        .organizer = organizer,
        .participants = participants,
        .externalUID = event.uid,
        .originalOccurrenceDate = event.occurrenceDate,
    });
}

QList<Meeting> meetings(const QList<SystemCalendarContents>& contents, const QList<CalendarDescriptor>& calendars,
                        const Filter& filter)
{
    // The map points into the caller's list, which must stay unchanged while it is used. Of two
    // descriptors with the same id, the later one wins.
    QHash<QString, const CalendarDescriptor*> byID;
    for (const CalendarDescriptor& calendar : calendars)
        byID.insert(calendar.id, &calendar);
    QList<Meeting> result;
    for (const SystemCalendarContents& calendarContents : contents) {
        const CalendarDescriptor* calendar = byID.value(calendarContents.calendarIdentifier);
        if (!calendar)
            continue;
        for (const SystemCalendarEvent& event : calendarContents.events) {
            if (auto kept = meeting(event, *calendar, calendarContents.ownEmailAddress, filter))
                result.append(std::move(*kept));
        }
    }
    // Meetings were appended calendar by calendar, so start order exists only after this sort.
    std::stable_sort(result.begin(), result.end(),
                     [](const Meeting& a, const Meeting& b) { return a.startDate() < b.startDate(); });
    return result;
}

} // namespace vantory::SystemCalendarEventMapper
