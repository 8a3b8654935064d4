#pragma once

#include "LauncherCore/MeetingParticipant.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vantory::ICSMeetingMapper {

// E-mail addresses from feeds and settings are compared in this one form: trimmed of white space
// and line breaks, lower-cased, without a leading "mailto:". Blank or absent gives nothing. The
// rest is not trimmed again, so "mailto:  a@b.c" keeps its spaces.
std::optional<QString> normalized(const std::optional<QString>& address);

// Exactly one "@", something before it, a "." after it, and no white space anywhere.
bool isEmailLike(QStringView text);

// A PARTSTAT value, upper-cased but not trimmed, to a participant status; nothing or an unknown
// value gives `unknown`.
MeetingParticipant::Status status(const std::optional<QString>& partstat);

} // namespace vantory::ICSMeetingMapper
