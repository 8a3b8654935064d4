/*
 * Paints a flat glyph button entirely by hand: paintEvent draws an optional rounded highlight and
 * then the glyph, without calling QToolButton's own painting. The focus handlers keep one flag
 * that tells paintEvent whether focus came by Tab. Colours are read through the style pointer at
 * each paint, so the style must outlive the button.
 */
#include "Vantory/Components/SymbolButton.h"

#include "Vantory/Components/Symbol.h"

#include <QFocusEvent>
#include <QPainter>

namespace vantory {

SymbolButton::SymbolButton(const PanelStyle* style, QString symbol, qreal glyphSize, const QString& accessibleName,
                           const QString& toolTip, QWidget* parent)
    : QToolButton(parent),
      style_(style),
      symbol_(std::move(symbol)),
      glyphSize_(glyphSize)
{
    setAutoRaise(true);
    setAccessibleName(accessibleName);
    setToolTip(toolTip);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    // Has Qt repaint as the pointer enters and leaves; the highlight depends on underMouse() and
    // would otherwise go stale.
    setAttribute(Qt::WA_Hover);
}

void SymbolButton::setSymbol(QString symbol)
{
    if (symbol == symbol_)
        return;
    symbol_ = std::move(symbol);
    update();
}

void SymbolButton::focusInEvent(QFocusEvent* event)
{
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QToolButton::focusInEvent(event);
}

void SymbolButton::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QToolButton::focusOutEvent(event);
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VantoryTheme& theme = style_->theme;
    if (isDown() || underMouse() || (hasFocus() && keyboardFocus_)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(style_->color(theme.surface.elevated, isDown() ? 2.0 : 1.4));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), theme.radius.control, theme.radius.control);
    }
    const QColor color = style_->color(isEnabled() ? theme.text.primary : theme.text.tertiary);
    // Floating-point division keeps half pixels: a glyph of 9 in a width of 28 starts at 9.5.
    const QRectF glyph(QPointF((width() - glyphSize_) / 2, (height() - glyphSize_) / 2),
                       QSizeF(glyphSize_, glyphSize_));
    Symbol::paint(painter, glyph, symbol_, PanelStyle::withOpacity(color, 0.85));
}

} // namespace vantory
