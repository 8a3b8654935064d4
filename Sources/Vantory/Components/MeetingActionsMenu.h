#pragma once

#include "LauncherCore/Calendars/CalendarEventOpening.h"
#include "LauncherCore/Meetings/Meeting.h"

#include <QPoint>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

// The commands of one meeting, as the context menu of its row: join, copy the link, show the
// details, open the event in the calendar application, hide it.
namespace vantory::MeetingActionsMenu {

struct Actions {
    std::function<void(const Meeting&)> onJoin;
    std::function<void(const Meeting&)> onShowDetail;
    std::function<void(const Meeting&)> onDismiss;
    // Shows events in the calendar application; none: "Open in Calendar" is not offered.
    CalendarEventOpening* calendarOpener = nullptr;
};

// The menu for `meeting`, not shown yet. "Join Meeting" and "Copy Meeting Link" (and the divider
// after them) only with a link; "Open in Calendar" only for an event the calendar application can
// show.
QMenu* makeMenu(const Meeting& meeting, const Actions& actions, QWidget* parent = nullptr);

// Builds the menu and pops it up at `globalPosition`; it deletes itself once closed.
QMenu* show(const Meeting& meeting, const Actions& actions, QPoint globalPosition);

} // namespace vantory::MeetingActionsMenu
