#include "Vantory/MenuBar/NewMeetingButton.h"

#include "Vantory/Components/Symbol.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vantory {

namespace {

constexpr qreal glyphSize = 12;
constexpr qreal glyphGap = 4;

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
    setAttribute(Qt::WA_Hover);
}

QSize NewMeetingButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const qreal width = style_->theme.spacing.sm * 2 + glyphSize + glyphGap + metrics.horizontalAdvance(text());
    const qreal height = style_->theme.spacing.xs * 2 + std::max(glyphSize, metrics.height());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void NewMeetingButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VantoryTheme& theme = style_->theme;
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min(theme.radius.pill, pill.height() / 2);
    painter.setPen(QPen(style_->color(theme.accent.newMeetingStroke), 1));
    painter.setBrush(style_->color(theme.accent.newMeetingBackground, isDown() ? 1.8 : underMouse() ? 1.4 : 1.0));
    painter.drawRoundedRect(pill, radius, radius);

    const QColor foreground = style_->color(theme.accent.newMeeting);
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
