#include "Vantory/Notifications/ReminderPanelWindow.h"

namespace vantory {

ReminderPanelWindow::ReminderPanelWindow(QWidget* parent)
    : VantoryPanel(QRect(), VantoryPanelModel::Surface::notification, VantoryPanelModel::Mode::attachedSide, {}, {},
                   parent)
{
    // The cards never take the keyboard, not even on a click: the focus stays where the user works.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // The cards draw their own shadows on a transparent window.
    setWindowFlag(Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
}

} // namespace vantory
