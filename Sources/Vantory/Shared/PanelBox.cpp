/*
 * Paints a rounded card, filled and outlined, behind its child widgets, with the theme read afresh
 * on each paint.
 */
#include "Vantory/Shared/PanelBox.h"

#include <QPainter>

namespace vantory {

PanelBox::PanelBox(const PanelStyle* style, QWidget* parent) : QWidget(parent), style_(style)
{
}

void PanelBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The style is neither owned nor checked: it must be non-null and outlive the box.
    const VantoryTheme& theme = style_->theme;
    const qreal radius = theme.radius.card;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(style_->color(theme.surface.stroke), 1));
    painter.setBrush(style_->color(theme.surface.elevated));
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace vantory
