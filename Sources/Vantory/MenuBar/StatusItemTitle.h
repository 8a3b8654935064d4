#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/MenuBar/MenuBarJoinPill.h"
#include "SettingsCore/Record/VantorySettings.h"
#include "SharedCore/Instant.h"

#include <QString>
#include <QTimeZone>

#include <optional>

// The texts of the status item: its title and what the panel host, tool tip and screen readers say.
namespace vantory::StatusItemTitle {

// The menu-bar title of `meeting` with the menu-bar, clock and redaction settings, as
// MenuBarTitleFormatter makes it (" Standup 5m"; empty for nothing), on one line. With a Join pill
// drawn beside it, a time part of "now" is dropped (the pill says it); a meeting title that happens
// to end in " now" is kept whole when no time part is shown.
QString text(const std::optional<Meeting>& meeting, const VantorySettings& settings, Instant now, const QTimeZone& zone,
             bool showsJoinButton);

// "Vantory", "Vantory, <title>", with ", join current meeting" while the pill is shown.
QString accessibilityText(const QString& title, const MenuBarJoinPill& pill);

// The title without the blank that separates it from the icon in the menu bar.
QString withoutLeadingBlanks(const QString& title);

} // namespace vantory::StatusItemTitle
