/*
 * Declares a flat copy of the settings that matter for reading and listing meetings, made either
 * from a full settings record or from the defaults below.
 */
#pragma once

#include "SettingsCore/Record/CalendarLink.h"
#include "SettingsCore/Record/VantorySettings.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace vantory {

// The read-only view of the settings that calendar reading and the meeting list use.
struct LauncherSettings {
    // The defaults here repeat those in GeneralSettings and CalendarSettings, so a default changed
    // there has to be changed here too.
    qint64 daysAhead = 7;
    qint64 daysBack = 1;
    bool includeEventsWithoutLinks = false;
    bool includeMaybeEvents = true;
    bool includeAllDayEvents = false;
    QSet<QString> allowedCalendarIDs; // empty: every calendar
    bool includeDeclinedEvents = false;
    bool includePendingEvents = true;
    QStringList ignoredTitlePatterns;
    QSet<QString> dismissedMeetingIDs;
    bool mergeDuplicateEvents = true;
    QMap<QString, QString> calendarColorOverrides;
    QList<CalendarLink> calendarLinks;
    QSet<QString> disabledCalendarLinkIDs;
    // Unset in a default-made view; the constructor from settings fills it in, so code that reads
    // it has to handle both.
    std::optional<QTimeZone> timeZone;

    LauncherSettings() = default;
    explicit LauncherSettings(const VantorySettings& settings);
    static const LauncherSettings& defaults();

    friend bool operator==(const LauncherSettings&, const LauncherSettings&) = default;
};

} // namespace vantory
