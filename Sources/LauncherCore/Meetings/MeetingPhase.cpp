/*
 * Places a meeting in time relative to a given instant and orders meetings for choosing between
 * them. of() turns start, end and thresholds into one phase, and isJoinable builds on that phase.
 * chronological supplies the order from which nextStarting takes its first entry. The functions
 * keep no state and take the current instant as an argument.
 */
#include "LauncherCore/Meetings/MeetingPhase.h"

#include "SharedCore/CodePointOrder.h"

#include <QCollator>

#include <algorithm>

namespace vantory::MeetingPhases {

MeetingPhase of(const Meeting& meeting, Instant now, const MeetingPhaseThresholds& thresholds)
{
    // Milliseconds as doubles: exact for every real instant, and thresholds may be fractional.
    const double nowMs = double(now.msecsSinceEpoch());
    const double startMs = double(meeting.startDate().msecsSinceEpoch());
    const double endMs = double(meeting.endDate().msecsSinceEpoch());
    const double untilStart = startMs - nowMs;

    // The thresholds are in seconds and the differences in milliseconds, hence the factor 1000.
    // The join lead is tested before the menu-bar lead, because a start 5 minutes ahead satisfies
    // both by default.
    if (untilStart > 0) {
        if (untilStart <= thresholds.joinLead * 1000)
            return MeetingPhase::imminent;
        if (untilStart <= thresholds.menuBarLead * 1000)
            return MeetingPhase::upcoming;
        return MeetingPhase::later;
    }
    // With the standard thresholds, a meeting from 10:00 to 11:00 is justStarted until 10:15, then
    // inProgress until 11:00. One from 10:00 to 10:05 stays justStarted until 10:10, past its own
    // end, and goes straight to ended.
    const double visibilityEnd =
        std::min(startMs + thresholds.currentVisibility * 1000, endMs + thresholds.endGrace * 1000);
    if (nowMs < visibilityEnd)
        return MeetingPhase::justStarted;
    if (nowMs < endMs)
        return MeetingPhase::inProgress;
    return MeetingPhase::ended;
}

bool isJoinable(const Meeting& meeting, Instant now, const MeetingPhaseThresholds& thresholds)
{
    return meeting.url().has_value() && isInJoinWindow(of(meeting, now, thresholds));
}

QList<Meeting> chronological(QList<Meeting> meetings, const QLocale& locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(meetings.begin(), meetings.end(), [&collator](const Meeting& a, const Meeting& b) {
        if (a.startDate() != b.startDate())
            return a.startDate() < b.startDate();
        // Titles that differ only in case can compare as equal here, so the id settles the order.
        if (const int byTitle = collator.compare(a.title(), b.title()); byTitle != 0)
            return byTitle < 0;
        return CodePointOrder::less(a.id(), b.id());
    });
    return meetings;
}

std::optional<Meeting> nextStarting(const QList<Meeting>& meetings, Instant now, const QLocale& locale)
{
    // Only the ones still ahead need ordering; the first of them in chronological order wins.
    QList<Meeting> ahead;
    for (const Meeting& meeting : meetings) {
        if (meeting.startDate() > now)
            ahead.append(meeting);
    }
    if (ahead.isEmpty())
        return std::nullopt;
    // first() needs a non-empty list, which the check above ensures.
    return chronological(std::move(ahead), locale).first();
}

} // namespace vantory::MeetingPhases
