#include "LauncherCore/Meetings/Meeting.h"

#include "SettingsCore/Record/CalendarLink.h"
#include "SharedCore/WhiteSpace.h"

#include <algorithm>

namespace vantory {

Meeting::Meeting(Fields fields) : f_(std::move(fields))
{
    if (f_.title.isEmpty())
        f_.title = QStringLiteral("Untitled");
    f_.attendeeCount = std::max(f_.attendeeCount, static_cast<int>(f_.participants.size()));
    f_.location = nilIfBlank(f_.location);
    f_.notes = nilIfBlank(f_.notes);
}

std::optional<MeetingParticipant::Status> Meeting::currentUserStatus() const
{
    for (const MeetingParticipant& participant : f_.participants) {
        if (participant.isCurrentUser())
            return participant.status();
    }
    return std::nullopt;
}

bool Meeting::isFromCalendarLink() const
{
    return f_.calendarIdentifier.startsWith(QStringView(CalendarLink::calendarIDPrefix));
}

Meeting Meeting::withCalendarColor(QString hex) const
{
    Meeting copy = *this;
    copy.f_.calendarColorHex = std::move(hex);
    return copy;
}

Meeting Meeting::withURL(std::optional<Url> url, MeetingPlatform platform) const
{
    Meeting copy = *this;
    copy.f_.url = std::move(url);
    copy.f_.platform = platform;
    return copy;
}

Meeting Meeting::withDates(Instant start, Instant end) const
{
    Meeting copy = *this;
    copy.f_.startDate = start;
    copy.f_.endDate = end;
    return copy;
}

Meeting Meeting::withMergedCopyIDs(QSet<QString> ids) const
{
    ids.remove(f_.id);
    Meeting copy = *this;
    copy.f_.mergedCopyIDs = std::move(ids);
    return copy;
}

size_t qHash(const Meeting& meeting, size_t seed) noexcept
{
    const Meeting::Fields& f = meeting.fields();
    // Optionals hash a presence mark, then the value (or a placeholder when absent).
    seed = qHashMulti(seed, f.id, f.title, f.startDate, f.endDate, f.url.has_value(), f.url.value_or(Url()), f.platform,
                      f.calendarIdentifier, f.isAllDay, f.isMaybe, f.calendarName.has_value(),
                      f.calendarName.value_or(QString()), f.calendarColorHex, f.attendeeCount);
    return qHashMulti(seed, f.location.has_value(), f.location.value_or(QString()), f.notes.has_value(),
                      f.notes.value_or(QString()), f.organizer.has_value(), f.organizer.value_or(MeetingParticipant()),
                      f.participants, f.externalUID.has_value(), f.externalUID.value_or(QString()),
                      f.originalOccurrenceDate.has_value(), f.originalOccurrenceDate.value_or(Instant()),
                      f.mergedCopyIDs);
}

} // namespace vantory
