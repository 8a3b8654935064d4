/*
 * Draws a round colour button by hand. The widget asks for a square of the circle's diameter plus
 * the margin on both sides, and each paint fills the circle, then adds the checked ring and the
 * focus ring as the button's state requires.
 */
#include "Vantory/Settings/CalendarColorSwatch.h"

#include <QPainter>

namespace vantory {

CalendarColorSwatch::CalendarColorSwatch(int diameter, int margin, QWidget* parent)
    : QAbstractButton(parent),
      diameter_(diameter),
      margin_(margin)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

void CalendarColorSwatch::setColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    update();
}

QSize CalendarColorSwatch::sizeHint() const
{
    return {diameter_ + 2 * margin_, diameter_ + 2 * margin_};
}

void CalendarColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(margin_, margin_, diameter_, diameter_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(circle);
    if (isChecked()) {
        // A 2-point ring inside the circle's edge, in the foreground colour.
        QPen ring(palette().color(QPalette::WindowText), 2.0);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so moving the path in by half the pen's width of 2 keeps the
        // ring within the circle.
        painter.drawEllipse(circle.adjusted(1.0, 1.0, -1.0, -1.0));
    }
    if (hasFocus()) {
        QPen focus(palette().color(QPalette::Highlight), 1.0);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        // Follows the widget's bounds, not the circle; without a margin it covers the outer half
        // of the checked ring.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

} // namespace vantory
