#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Repository/IgnoredTitlePatterns.h"
#include "SettingsCore/Record/LauncherSettings.h"

#include <QStringList>
#include <QStringView>

namespace vantory::MeetingVisibilityFilter {

// Whether the meeting list shows a meeting: not dismissed (by its own id or any merged copy's),
// not a maybe, declined or pending meeting that the settings leave out, and no ignored title.
bool isVisible(const Meeting& meeting, const LauncherSettings& settings);

// The same without the dismissals: what the de-duplicator asks when it picks the copy to show.
bool isShownIgnoringDismissals(const Meeting& meeting, const LauncherSettings& settings);

// True when the title matches one of the patterns (see IgnoredTitlePatterns).
bool matchesIgnoredPattern(QStringView title, const QStringList& patterns);

// The same tests with the settings' patterns compiled once, for callers that test many meetings.
bool isVisible(const Meeting& meeting, const LauncherSettings& settings, const IgnoredTitlePatterns& ignored);
bool isShownIgnoringDismissals(const Meeting& meeting, const LauncherSettings& settings,
                               const IgnoredTitlePatterns& ignored);

} // namespace vantory::MeetingVisibilityFilter
