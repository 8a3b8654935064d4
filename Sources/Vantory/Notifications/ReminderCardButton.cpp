/*
 * Draws a flat button from a text or a glyph over an optional rounded fill. setLabel and setGlyph
 * switch between the two and each fix the size hint, while the colour setters only ask for a
 * repaint. paintEvent then picks the text or the glyph by glyph_. setHelp reads the current label,
 * so it belongs after setLabel or setGlyph.
 */
#include "Vantory/Notifications/ReminderCardButton.h"

#include "Vantory/Components/Symbol.h"

#include <QPainter>

namespace vantory {

ReminderCardButton::ReminderCardButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void ReminderCardButton::setLabel(const QString& text, const QFont& font, QMargins padding, int height)
{
    glyph_ = Glyph::none;
    setText(text);
    setFont(font);
    padding_ = padding;
    // The side padding widens the button, but the height is taken as given: a text 40 wide with 10
    // on each side gives a width of 60.
    const int width = fontMetrics().horizontalAdvance(text) + padding.left() + padding.right();
    hint_ = QSize(width, height);
    resize(hint_);
    updateGeometry();
    update();
}

void ReminderCardButton::setGlyph(Glyph glyph, qreal glyphSize, QSize frame)
{
    // A text and padding from an earlier setLabel stay stored, but paintEvent ignores them while a
    // glyph is set.
    glyph_ = glyph;
    glyphSize_ = glyphSize;
    hint_ = frame;
    resize(frame);
    updateGeometry();
    update();
}

void ReminderCardButton::setLabelColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void ReminderCardButton::setFill(const QColor& color, qreal cornerRadius)
{
    fill_ = color;
    fillRadius_ = cornerRadius;
    update();
}

void ReminderCardButton::setHelp(const QString& toolTip, const QString& accessibleName)
{
    // Our own texts: no markup to escape.
    setToolTip(toolTip);
    // Without a name of its own, a text button is announced by its text and a glyph button by its
    // tooltip. The choice is made now and does not follow a later label change.
    setAccessibleName(accessibleName.isEmpty() ? (glyph_ == Glyph::none ? text() : toolTip) : accessibleName);
}

void ReminderCardButton::paintGlyph(QPainter& painter, Glyph glyph, const QRectF& target, const QColor& color)
{
    switch (glyph) {
    case Glyph::none:
        return;
    case Glyph::chevronDown:
        Symbol::paint(painter, target, u"chevron.down", color);
        return;
    case Glyph::xmark:
        Symbol::paint(painter, target, u"xmark", color);
        return;
    }
}

void ReminderCardButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill_.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawRoundedRect(QRectF(rect()), fillRadius_, fillRadius_);
    }
    if (glyph_ == Glyph::none) {
        painter.setPen(color_);
        painter.setFont(font());
        painter.drawText(rect().marginsRemoved(padding_), Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    // The glyphs fill about half of their square: a 9-point chevron is drawn in a square of 16.
    const qreal side = glyphSize_ * 16.0 / 9.0;
    // With glyphSize_ 9 the side is 16, so in a frame of 24 by 28 the square starts at (4, 6).
    const QRectF target(QPointF((width() - side) / 2.0, (height() - side) / 2.0), QSizeF(side, side));
    paintGlyph(painter, glyph_, target, color_);
}

} // namespace vantory
