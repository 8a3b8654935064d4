/*
 * Draws a one-row marker from left to right: a glowing dot, a label with the time, and a thin line
 * filling what is left. `labelRect` fixes where the label goes, and `paintEvent` starts the line
 * from its right edge, so both follow the width of the current text. One colour from `color`
 * serves all parts at different opacities.
 */
#include "Vantory/MenuBar/NowDivider.h"

#include "Vantory/Shell/ReadableColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace vantory {

namespace {

constexpr qreal horizontalPadding = 6;
constexpr qreal verticalPadding = 4;
constexpr qreal dotSize = 6;
constexpr qreal glowRadius = 4;
constexpr qreal spacing = 8;

QFont labelFont()
{
    return PanelStyle::font(9.5, QFont::Bold);
}

} // namespace

NowDivider::NowDivider(const PanelStyle* style, QString timeText, QWidget* parent)
    : QWidget(parent),
      style_(style),
      timeText_(std::move(timeText))
{
    setAccessibleName(text());
}

// An unchanged time returns early and costs no repaint. The size hint needs no refresh, as neither
// its width nor its height depends on the text.
void NowDivider::setTimeText(QString timeText)
{
    if (timeText == timeText_)
        return;
    timeText_ = std::move(timeText);
    setAccessibleName(text());
    update();
}

QString NowDivider::text() const
{
    return QStringLiteral("NOW \u00B7 ") + timeText_;
}

QSize NowDivider::sizeHint() const
{
    return {340, preferredHeight()};
}

int NowDivider::preferredHeight() const
{
    // Rounded up so the text is not cut: a font height of 11.4 gives 8 + 11.4 = 19.4, hence 20.
    return int(std::ceil(2 * verticalPadding + std::max(dotSize, QFontMetricsF(labelFont()).height())));
}

QColor NowDivider::color() const
{
    // The red of "now", deeper on a light list and lighter on a dark one where it would not read.
    return ReadableColor::on(style_->color(style_->theme.accent.now),
                             {style_->color(style_->theme.surface.background)});
}

QRectF NowDivider::labelRect() const
{
    const qreal left = horizontalPadding + dotSize + spacing;
    // Starts at 6 + 6 + 8 = 20. The extra pixel is slack for the text, and `paintEvent` takes it
    // off again before placing the line.
    return QRectF(left, 0, QFontMetricsF(labelFont()).horizontalAdvance(text()) + 1, height());
}

void NowDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor now = color();
    const qreal centerY = height() / 2.0;
    qreal x = horizontalPadding;

    // The dot's glow: its colour at 0.45 fading out over the shadow radius.
    const QPointF center(x + dotSize / 2, centerY);
    QRadialGradient glow(center, dotSize / 2 + glowRadius);
    QColor inner = PanelStyle::withOpacity(now, 0.45);
    QColor outer = inner;
    // Same colour with no alpha, so the glow fades without shifting in hue.
    outer.setAlphaF(0);
    // The fade begins at the dot's edge, 3 / 7 of the glow's radius; the solid dot covers
    // everything inside that.
    glow.setColorAt(dotSize / 2 / (dotSize / 2 + glowRadius), inner);
    glow.setColorAt(1, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(center, dotSize / 2 + glowRadius, dotSize / 2 + glowRadius);
    painter.setBrush(now);
    painter.drawEllipse(center, dotSize / 2, dotSize / 2);
    x += dotSize + spacing;

    const QRectF label = labelRect();
    painter.setFont(labelFont());
    painter.setPen(now);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    x = label.right() - 1 + spacing;

    const qreal lineEnd = width() - horizontalPadding;
    // A label that reaches the right padding leaves no line, rather than one of negative width. At
    // a width of 340 and a text 60 wide, the line runs from 88 to 334.
    if (lineEnd > x) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(PanelStyle::withOpacity(now, 0.25));
        painter.drawRect(QRectF(x, centerY - 0.5, lineEnd - x, 1));
    }
}

} // namespace vantory
