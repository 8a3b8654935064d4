#pragma once

#include "LauncherCore/Launching/CreateMeetingService.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "SettingsCore/Record/MeetingBookmark.h"

#include <QWidget>

#include <functional>

namespace vantory {

// Every action of the meeting list, handed in by its creator: the list owns no services. Each
// does nothing once the controller behind it is gone.
struct MeetingListActions {
    std::function<void(const Meeting&)> onJoin;
    std::function<void(const Meeting&)> onShowDetail;
    std::function<void(const Meeting&)> onDismissMeeting;
    std::function<void()> onRefresh;
    std::function<void(CreateMeetingService)> onCreateMeeting;
    std::function<void(const MeetingBookmark&)> onOpenBookmark;
    std::function<void()> onSettings;
    std::function<void()> onAddCalendarLink;
    std::function<void()> onAbout;
    // Empty: no update action.
    std::function<void()> onCheckForUpdates;
    std::function<void()> onQuit;
};

// Builds the meeting list's content for a popover (`isWindowed` false) or a window (true); the
// caller takes ownership of the widget.
using MeetingListContentFactory = std::function<QWidget*(const MeetingListActions& actions, bool isWindowed)>;

} // namespace vantory
