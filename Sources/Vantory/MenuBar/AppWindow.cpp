#include "Vantory/MenuBar/AppWindow.h"

#include "Vantory/MenuBar/CloseWindowKey.h"
#include "Vantory/MenuBar/ScreenFit.h"
#include "Vantory/Shell/DesktopAppearance.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace vantory {

AppWindow::AppWindow(QWidget* content, const QString& title, bool resizable, QWidget* parent)
    : QWidget(parent, resizable
                          ? Qt::Window
                          : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(title);
    // Kept inside the screen's available area, however small the screen.
    new ScreenFit(this);
    // The desktop's close-window key closes it as its button does.
    new CloseWindowKey(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setContent(content);
    // The application's palette is the desktop's scheme (DesktopAppearance gives it), live too.
    DesktopAppearance::instance();
}

void AppWindow::setContent(QWidget* content)
{
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    if (content)
        layout()->addWidget(content);
}

void AppWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}

} // namespace vantory
