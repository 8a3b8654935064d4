#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// The soft drop shadow under the reminder cards and the tip: a rounded shape, blurred, offset.
namespace vantory::ReminderShadow {

// Paints the shadow of a rounded rectangle `shape` (corner `cornerRadius`) blurred by `blurRadius`,
// moved by `offset`, in `color` (its alpha is the shadow's strength). Blurred images are kept for
// the sizes in use, so a repaint only draws one image.
void paint(QPainter& painter, const QRectF& shape, qreal cornerRadius, qreal blurRadius, QPointF offset,
           const QColor& color);

} // namespace vantory::ReminderShadow
