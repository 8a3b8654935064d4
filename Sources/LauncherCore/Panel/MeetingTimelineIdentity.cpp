/*
 * Makes the text keys that identify meetings and day headers, and uses them to drop repeats and to
 * name the meeting the list opens on. The Instant and Meeting overloads convert the time with
 * referenceSeconds() and pass it to the overloads that write the text, so both forms give the same
 * key for the same time. Nothing is kept between calls.
 */
#include "LauncherCore/Panel/MeetingTimelineIdentity.h"

#include "LauncherCore/Meetings/MeetingActivityPolicy.h"
#include "LauncherCore/Meetings/MeetingPhase.h"

#include <QSet>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace vantory::MeetingTimelineIdentity {

double referenceSeconds(Instant instant)
{
    // The difference is taken in whole milliseconds and divided as a double, so 1500 ms past the
    // reference gives 1.5 rather than 1.
    return double(instant.msecsSinceEpoch() - Instant::referenceDateMSecs) / 1000.0;
}

QString occurrenceKey(const Meeting& meeting)
{
    return occurrenceKey(meeting.id(), referenceSeconds(meeting.startDate()));
}

QString occurrenceKey(QStringView meetingID, double startSecondsSince2001)
{
    // A start of 1.0 becomes "4607182418800017408". 0.0 and -0.0 compare equal as doubles but give
    // different keys.
    const auto bits = std::bit_cast<std::uint64_t>(startSecondsSince2001);
    QString key;
    // 8 for "meeting:", 1 for the colon and 20 for the longest unsigned 64-bit number, so the
    // appends need no further allocation.
    key.reserve(8 + meetingID.size() + 1 + 20);
    key += u"meeting:";
    key += meetingID;
    key += u':';
    key += QString::number(quint64(bits));
    return key;
}

QString headerID(Instant dayStart)
{
    return headerID(referenceSeconds(dayStart));
}

QString headerID(double dayStartSecondsSince2001)
{
    // Fixed notation (never an exponent) with the fewest digits that read back to the same double.
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, dayStartSecondsSince2001, std::chars_format::fixed);
    QString text = QStringLiteral("header-");
    if (error != std::errc()) // not reached for a finite double, which always fits
        return text + QString::number(dayStartSecondsSince2001, 'f');
    text += QLatin1StringView(buffer, end - buffer);
    // to_chars writes a whole number without a point: 86400 becomes "86400.0", while 0.5 stays as
    // it is.
    if (!std::memchr(buffer, '.', end - buffer))
        text += u".0";
    return text;
}

QList<Meeting> allSnapshotMeetings(const MeetingSnapshot& snapshot)
{
    QList<Meeting> all;
    QSet<QString> seen;
    const auto add = [&](const QList<Meeting>& meetings) {
        for (const Meeting& meeting : meetings) {
            if (const QString key = occurrenceKey(meeting); !seen.contains(key)) {
                seen.insert(key);
                all.append(meeting);
            }
        }
    };
    add(snapshot.todayUpcoming);
    add(snapshot.todayPast);
    for (const MeetingSection& section : snapshot.scheduleSections)
        add(section.meetings);
    return all;
}

std::optional<QString> startupAnchorOccurrenceID(const QList<Meeting>& meetings, Instant now)
{
    if (meetings.isEmpty())
        return std::nullopt;
    const MeetingPhaseThresholds thresholds{3600, 600, MeetingActivityPolicy::defaultCurrentVisibility,
                                            MeetingActivityPolicy::defaultEndGrace};
    const Meeting* justStarted = nullptr;
    const Meeting* ahead = nullptr;
    const Meeting* latest = nullptr;
    // Strict comparisons, so a tie keeps the meeting met first.
    for (const Meeting& meeting : meetings) {
        if (MeetingPhases::of(meeting, now, thresholds) == MeetingPhase::justStarted
            && (!justStarted || meeting.startDate() < justStarted->startDate()))
            justStarted = &meeting;
        if (meeting.startDate() > now && (!ahead || meeting.startDate() < ahead->startDate()))
            ahead = &meeting;
        if (!latest || meeting.startDate() > latest->startDate())
            latest = &meeting;
    }
    // The first meeting always sets latest and the list is not empty here, so the anchor is never
    // null. At 10:00, with none just started and starts at 11:00 and 12:00, it is the 11:00 one.
    const Meeting* anchor = justStarted ? justStarted : ahead ? ahead : latest;
    return occurrenceKey(*anchor);
}

} // namespace vantory::MeetingTimelineIdentity
