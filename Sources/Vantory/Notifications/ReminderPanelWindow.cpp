#include "Vantory/Notifications/ReminderPanelWindow.h"

namespace vantory {

ReminderPanelWindow::ReminderPanelWindow(QWidget* parent)
    : VantoryPanel(QRect(), VantoryPanelModel::Surface::notification, VantoryPanelModel::Mode::attachedSide, {}, {},
                   parent)
{
    // The cards draw their own shadows on a transparent window.
    setWindowFlag(Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
}

} // namespace vantory
