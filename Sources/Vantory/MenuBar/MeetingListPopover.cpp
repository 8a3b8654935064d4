#include "Vantory/MenuBar/MeetingListPopover.h"

#include "Vantory/Shared/PanelStyle.h"
#include "Vantory/Shell/DesktopAppearance.h"
#include "Vantory/Shell/VantoryTheme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vantory {

namespace {

// A drag this long (in either direction) takes the list out of the popover.
int detachDistance()
{
    return 3 * QApplication::startDragDistance();
}

} // namespace

MeetingListPopover::MeetingListPopover(QWidget* content, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      content_(content)
{
    auto* layout = new QVBoxLayout(this);
    // A one-point border drawn by the popover itself around the list.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
    resize(contentWidth + 2, contentHeight + 2);
    connect(&DesktopAppearance::instance(), &DesktopAppearance::changed, this, qOverload<>(&QWidget::update));
}

QPoint MeetingListPopover::placement(const QRect& anchor, const QRect& available, const QSize& size)
{
    const int availableRight = available.x() + available.width();
    const int availableBottom = available.y() + available.height();
    int x = anchor.center().x() - size.width() / 2;
    x = std::max(std::min(x, availableRight - size.width()), available.x());
    int y = anchor.y() + anchor.height();
    // A status item at the bottom of the screen: the popover opens upwards.
    if (y + size.height() > availableBottom && anchor.y() - size.height() >= available.y())
        y = anchor.y() - size.height();
    y = std::max(std::min(y, availableBottom - size.height()), available.y());
    return QPoint(x, y);
}

void MeetingListPopover::showBelow(const QRect& anchor)
{
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(placement(anchor, screen->availableGeometry(), size()));
    show();
}

void MeetingListPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Q_EMIT shown();
}

void MeetingListPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    dragStart_.reset();
    Q_EMIT closed();
}

void MeetingListPopover::mousePressEvent(QMouseEvent* event)
{
    // Only presses the list left unhandled arrive here: its background. A press outside closes.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        dragStart_ = event->globalPosition().toPoint();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MeetingListPopover::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragStart_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint offset = event->globalPosition().toPoint() - *dragStart_;
    if (offset.manhattanLength() < detachDistance())
        return;
    dragStart_.reset();
    Q_EMIT detachRequested(pos() + offset);
}

void MeetingListPopover::mouseReleaseEvent(QMouseEvent* event)
{
    dragStart_.reset();
    QWidget::mouseReleaseEvent(event);
}

void MeetingListPopover::paintEvent(QPaintEvent*)
{
    const PanelStyle style{VantoryTheme::standard(), DesktopAppearance::instance().current()};
    QPainter painter(this);
    painter.fillRect(rect(), style.color(style.theme.surface.background));
    painter.setPen(style.isDark() ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 46));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace vantory
