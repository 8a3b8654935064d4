/*
 * Draws a day's title as one line of text for a list of meetings. The text is held here, while
 * font metrics give the height and the style gives the colour at each paint. The style is kept as
 * a plain pointer, so it must outlive the widget.
 */
#include "Vantory/MenuBar/DaySectionHeader.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vantory {

namespace {

constexpr qreal horizontalPadding = 10;
constexpr qreal topPadding = 6;
constexpr qreal bottomPadding = 4;

QFont titleFont()
{
    return PanelStyle::font(11, QFont::DemiBold);
}

} // namespace

DaySectionHeader::DaySectionHeader(const PanelStyle* style, QString title, QWidget* parent)
    : QWidget(parent),
      style_(style),
      title_(std::move(title))
{
    setAccessibleName(title_);
}

void DaySectionHeader::setTitle(QString title)
{
    if (title == title_)
        return;
    title_ = std::move(title);
    // The accessible name is a separate string, so it has to be set again with the title.
    setAccessibleName(title_);
    update();
}

QSize DaySectionHeader::sizeHint() const
{
    return {340, preferredHeight()};
}

int DaySectionHeader::preferredHeight() const
{
    // Rounds up so that a fractional font height does not clip the text: 6 + 13.2 + 4 gives 24.
    return int(std::ceil(topPadding + QFontMetricsF(titleFont()).height() + bottomPadding));
}

void DaySectionHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(titleFont());
    painter.setPen(style_->color(style_->theme.text.secondary));
    const QRectF text = QRectF(rect()).adjusted(horizontalPadding, topPadding, -horizontalPadding, -bottomPadding);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(title_, Qt::ElideRight, int(text.width())));
}

} // namespace vantory
