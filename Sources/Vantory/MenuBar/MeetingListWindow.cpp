#include "Vantory/MenuBar/MeetingListWindow.h"

#include "Vantory/MenuBar/CloseWindowKey.h"
#include "Vantory/MenuBar/ScreenFit.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace vantory {

MeetingListWindow::MeetingListWindow(QWidget* content, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(title);
    // Kept inside the screen's available area, however small the screen, and wherever it is moved: the
    // footer holds Settings and Quit, the only way to them while the status item has no place.
    new ScreenFit(this, ScreenFit::Moves::keptOnScreen);
    // The desktop's close-window key closes it as its button does.
    new CloseWindowKey(this);
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void MeetingListWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed(this);
}

} // namespace vantory
