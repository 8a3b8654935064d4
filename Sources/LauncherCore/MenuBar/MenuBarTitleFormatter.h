#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/MenuBar/MenuBarTitleOptions.h"
#include "SharedCore/Instant.h"

#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

// The short text beside the menu-bar icon: the meeting's title and its time.
namespace vantory::MenuBarTitleFormatter {

// One space, then the title part and the time part joined by a space, e.g. " Standup 25m". Nothing
// without a meeting, when the meeting does not start today in `zone`, or when both parts are hidden.
std::optional<QString> title(const std::optional<Meeting>& meeting, const MenuBarTitleOptions& options, Instant now,
                             const QTimeZone& zone);

// Trimmed, and cut to the limit (at least 4) in characters: the first (limit - 3) and "...".
QString shortTitle(QStringView title, qint64 maxLength);

// "now" once started, else the minutes rounded up ("1m" ... "59m"), and from 60 minutes on whole
// hours rounded down ("1h").
QString timeUntil(Instant start, Instant now);

// "14:30" or "2:30 PM" in `zone`, in English whatever the user's locale.
QString clockTime(Instant instant, bool use24HourClock, const QTimeZone& zone);

} // namespace vantory::MenuBarTitleFormatter
