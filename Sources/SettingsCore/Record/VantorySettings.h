#pragma once

#include "SettingsCore/Record/CalendarSettings.h"
#include "SettingsCore/Record/GeneralSettings.h"
#include "SettingsCore/Record/MeetingAppSettings.h"
#include "SettingsCore/Record/MeetingBookmark.h"
#include "SettingsCore/Record/MenuBarSettings.h"
#include "SettingsCore/Record/NotificationSettings.h"
#include "SettingsCore/Record/ShortcutSettings.h"

#include <QList>
#include <QSet>
#include <QString>

namespace vantory {

// Every user setting of the application, compared by value everywhere.
struct VantorySettings {
    GeneralSettings general;
    CalendarSettings calendars;
    MeetingAppSettings meetingApps;
    ShortcutSettings shortcuts;
    NotificationSettings notifications;
    MenuBarSettings menuBar;
    QList<MeetingBookmark> bookmarks;
    QSet<QString> dismissedMeetingIDs;

    // Made once per process; its manual zone is the system zone at that moment.
    static const VantorySettings& defaults();

    // A link got a new identity for the same feed: carry the user's dismissals over to it.
    void moveDismissedMeetings(const Uuid& fromLink, const Uuid& toLink);

    friend bool operator==(const VantorySettings&, const VantorySettings&) = default;
};

} // namespace vantory
