/*
 * Draws a faint ring with a stronger arc on it, which a timer running between the show and hide
 * events moves on by 30 degrees every 60 ms, a full turn in about 0.72 seconds.
 */
#include "Vantory/Settings/ActivitySpinner.h"

#include <QPainter>
#include <QTimerEvent>

namespace vantory {

ActivitySpinner::ActivitySpinner(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 2 wide and reaches 1 beyond the circle; at 16 by 16 the side is 13, which leaves
    // half a pixel for smoothing.
    const qreal side = qMin(width(), height()) - 3.0;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.15f);
    painter.setPen(QPen(track, 2.0));
    painter.drawEllipse(circle);
    QColor arc = palette().color(QPalette::WindowText);
    arc.setAlphaF(0.6f);
    painter.setPen(QPen(arc, 2.0, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign makes it turn
    // clockwise.
    painter.drawArc(circle, -angle_ * 16, 100 * 16);
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start(60, this);
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}

void ActivitySpinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_.timerId())
        return QWidget::timerEvent(event);
    angle_ = (angle_ + 30) % 360;
    update();
}

} // namespace vantory
