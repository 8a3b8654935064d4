#pragma once

#include "LauncherCore/Meetings/Meeting.h"

#include <QString>

#include <optional>

// The texts of a meeting's detail card made from the invitation.
namespace vantory::MeetingDetailText {

// The card has an invitation box: a location, an organizer or at least one participant.
bool hasInviteDetails(const Meeting& meeting);

// The first eight participants in the meeting's order, each with " (you)" (or else " (organizer)")
// and " · declined" or " · tentative", then "+N more" for the rest; joined by ", ".
QString participantSummary(const Meeting& meeting);

// The notes without the lines that hold a link ("https://", "http://", "zoommtg://", "msteams:",
// in any case), trimmed; nothing when nothing is left. A CR LF pair is one line break.
std::optional<QString> inviteNotesPreview(const std::optional<QString>& notes);

} // namespace vantory::MeetingDetailText
