/*
 * Draws a tool button as a tinted pill with a camera glyph and a bold label, and opens its menu at
 * once on a click. `sizeHint` and `paintEvent` share the same constants, font and theme spacing,
 * so a change to the horizontal layout in one must be made in the other. Colours are read from the
 * style at each paint, which therefore has to outlive the button.
 */
#include "Vantory/MenuBar/NewMeetingButton.h"

#include "Vantory/Components/Symbol.h"
#include "Vantory/Shell/ReadableColor.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vantory {

namespace {

constexpr qreal glyphSize = 12;
constexpr qreal glyphGap = 4;
// How much stronger the pill's tint is while the pointer is over it, and while it is pressed.
constexpr qreal hoveredTint = 1.4;
// Has to stay in the list `foreground` checks, like the hover value, or the label is no longer
// matched to that state.
constexpr qreal pressedTint = 1.8;

QFont labelFont()
{
    return PanelStyle::font(11, QFont::Bold);
}

} // namespace

NewMeetingButton::NewMeetingButton(const PanelStyle* style, QWidget* parent) : QToolButton(parent), style_(style)
{
    setPopupMode(QToolButton::InstantPopup);
    setAccessibleName(QStringLiteral("Create a new meeting"));
    setToolTip(QStringLiteral("Start an instant meeting; the platforms you meet on most are listed first"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the `underMouse` test in
    // `paintEvent` relies on.
    setAttribute(Qt::WA_Hover);
}

QSize NewMeetingButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const qreal width = style_->theme.spacing.sm * 2 + glyphSize + glyphGap + metrics.horizontalAdvance(text());
    const qreal height = style_->theme.spacing.xs * 2 + std::max(glyphSize, metrics.height());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QColor NewMeetingButton::foreground() const
{
    // One green for every state of the pill, readable on the strongest tint as on the faintest.
    const VantoryTheme& theme = style_->theme;
    const QColor header = style_->color(theme.surface.background);
    QList<QColor> backgrounds;
    // The tint is laid over the header's background first, since the label's contrast depends on
    // the blended colour, not on the tint alone.
    for (const qreal tint : {1.0, hoveredTint, pressedTint})
        backgrounds.append(ReadableColor::over(style_->color(theme.accent.newMeetingBackground, tint), header));
    return ReadableColor::on(style_->color(theme.accent.newMeeting), backgrounds);
}

void NewMeetingButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VantoryTheme& theme = style_->theme;
    // Half a pixel in on each side keeps the 1-pixel stroke, centred on this edge, inside the
    // widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Capped at half the height for fully round ends: a button 24 high has a pill of 23 and a
    // radius of at most 11.5.
    const qreal radius = std::min(theme.radius.pill, pill.height() / 2);
    painter.setPen(QPen(style_->color(theme.accent.newMeetingStroke), 1));
    // Pressed is tested first, because the pointer is usually over the button then too.
    const qreal tint = isDown() ? pressedTint : underMouse() ? hoveredTint : 1.0;
    painter.setBrush(style_->color(theme.accent.newMeetingBackground, tint));
    painter.drawRoundedRect(pill, radius, radius);

    const QColor foreground = this->foreground();
    qreal x = theme.spacing.sm;
    Symbol::paint(painter, QRectF(x, (height() - glyphSize) / 2, glyphSize, glyphSize), u"video.badge.plus",
                  foreground);
    x += glyphSize + glyphGap;
    painter.setFont(labelFont());
    painter.setPen(foreground);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     text());
}

} // namespace vantory
