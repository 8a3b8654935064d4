/*
 * Cleans up a meeting's fields once, on construction, and derives changed copies from it. Copies
 * share one data block until a write through the non-const pointer detaches it, so the original
 * keeps its values. The deriving methods store what they are given without repeating the
 * constructor's clean-up.
 */
#include "LauncherCore/Meetings/Meeting.h"

#include "SettingsCore/Record/CalendarLink.h"
#include "SharedCore/WhiteSpace.h"

#include <algorithm>

namespace vantory {

Meeting::Meeting(Fields fields) : d_(new Data(std::move(fields)))
{
    // The block is new and has a single owner, so this non-const access copies nothing and the
    // reference stays good below.
    Fields& f = d_->f;
    if (f.title.isEmpty())
        f.title = QStringLiteral("Untitled");
    // A count of 0 with 3 participants becomes 3, while 10 with 3 stays 10.
    f.attendeeCount = std::max(f.attendeeCount, static_cast<int>(f.participants.size()));
    f.location = nilIfBlank(f.location);
    f.notes = nilIfBlank(f.notes);
}

std::optional<MeetingParticipant::Status> Meeting::currentUserStatus() const
{
    for (const MeetingParticipant& participant : d_->f.participants) {
        if (participant.isCurrentUser())
            return participant.status();
    }
    return std::nullopt;
}

bool Meeting::isFromCalendarLink() const
{
    return d_->f.calendarIdentifier.startsWith(QStringView(CalendarLink::calendarIDPrefix));
}

Meeting Meeting::withCalendarColor(QString hex) const
{
    Meeting copy = *this;
    copy.d_->f.calendarColorHex = std::move(hex);
    return copy;
}

Meeting Meeting::withURL(std::optional<Url> url, MeetingPlatform platform) const
{
    Meeting copy = *this;
    copy.d_->f.url = std::move(url);
    copy.d_->f.platform = platform;
    return copy;
}

Meeting Meeting::withDates(Instant start, Instant end) const
{
    // The identifier is left alone, so the start it carries can differ from the new start date.
    Meeting copy = *this;
    copy.d_->f.startDate = start;
    copy.d_->f.endDate = end;
    return copy;
}

Meeting Meeting::withMergedCopyIDs(QSet<QString> ids) const
{
    // Merging "A" and "B" into meeting "A" leaves just "B". The set is a by-value parameter, so
    // the caller's own set is untouched.
    ids.remove(d_->f.id);
    Meeting copy = *this;
    copy.d_->f.mergedCopyIDs = std::move(ids);
    return copy;
}

// A field hashed here must also count in equality, or equal meetings could get different hashes.
// The first call's result seeds the second.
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
