#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/MenuBar/MenuBarJoinPill.h"
#include "SharedCore/Instant.h"

#include <QRect>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace vantory {

// What the status item shows after each refresh: the selected meeting (its title and time are the
// view's to format), the pill, and the moment and zone they were computed for.
struct StatusItemContent {
    Instant now;
    // The zone the title's day and clock time are counted in.
    QTimeZone displayZone;
    // The meeting the status item shows, joinable or not; nothing when there is none.
    std::optional<Meeting> meeting;
    // "Show next meeting" is on: the title carries the meeting; when off the icon stands alone.
    bool showsTitle = true;
    MenuBarJoinPill pill = MenuBarJoinPill::hidden();

    friend bool operator==(const StatusItemContent&, const StatusItemContent&) = default;
};

// What the status item's clicks and menu do; each does nothing once the controller is gone.
struct StatusItemActions {
    std::function<void()> togglePopover;
    // The menu's "Open Vantory": shows the list, never closes it.
    std::function<void()> openMeetingList;
    // The pill: joins the meeting behind it.
    std::function<void()> joinShownMeeting;
    std::function<void()> refresh;
    std::function<void()> showSettings;
    std::function<void()> showAbout;
    // Empty: there is no update action (the system's package manager updates the application).
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
    // The item found no place on screen: neither a panel host nor a system tray takes it. Each
    // time it loses its place.
    std::function<void()> foundNoPlace;
    // A panel host or a system tray took the item, which may have had no place before.
    std::function<void()> foundPlace;
};

// The status item in the desktop's panel, as the controller drives it.
class StatusItemPresenting {
public:
    virtual ~StatusItemPresenting() = default;

    // Puts the item in the panel; called once, at start.
    virtual void install(const StatusItemActions& actions) = 0;
    // Draws the icon, title and pill for this content.
    virtual void show(const StatusItemContent& content) = 0;
    // Where the item is on screen, in global coordinates, as far as it is known: panel hosts tell
    // only where the item was clicked. None before the first click.
    virtual std::optional<QRect> anchor() const { return std::nullopt; }
    // False while the item has no place on screen (`foundNoPlace` said so, and no host or tray has
    // taken it since): then nothing on screen opens the meeting list.
    virtual bool hasPlace() const { return true; }
};

} // namespace vantory
