#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Reminders/AutoJoinDecision.h"
#include "LauncherCore/Reminders/MeetingReminderBook.h"
#include "SharedCore/Instant.h"

#include <QList>

// Which meeting the application joins by itself at its start, when the user asked for that.
namespace vantory::AutoJoinPolicy {

// A meeting may be joined automatically from its start until this many seconds after it.
inline constexpr double defaultJoinWindow = 120;

// The meeting is fit to be joined automatically at `now`: it has a web link (http or https, any
// case) of a recognised platform, is not all-day, the user has not declined it, and
// 0 <= now − start < joinWindow.
bool shouldJoin(const Meeting& meeting, Instant now, double joinWindow = defaultJoinWindow);

// Eligible: fit, not considered before, and not already joined, joined automatically or opened from
// its reminder, under its own identifier or that of any copy merged into it. Chooses the eligible
// meeting that started last (the first of equal starts) and lists every eligible one as considered,
// each with its merged copies: a copy shown alone later, while its twin's calendar is not read, is
// the same meeting and is not joined again.
AutoJoinDecision decide(const QList<Meeting>& meetings, Instant now, const MeetingReminderBook& reminders,
                        double joinWindow = defaultJoinWindow);

} // namespace vantory::AutoJoinPolicy
