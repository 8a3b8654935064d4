/*
 * Draws a spinner above a line of text, centred as one block in the widget. Each timeout moves the
 * leading spoke on by one and asks for a repaint; painting works out every spoke's fade from that
 * one step.
 */
#include "Vantory/MenuBar/TimelineLoadingView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vantory {

namespace {

constexpr int spokes = 8;
constexpr qreal spinnerSize = 16;
constexpr qreal spacing = 8;

QFont textFont()
{
    return PanelStyle::font(11);
}

} // namespace

TimelineLoadingView::TimelineLoadingView(const PanelStyle* style, QWidget* parent) : QWidget(parent), style_(style)
{
    setAccessibleName(text());
    // Eight steps of 100 ms make one turn in 0.8 s.
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
}

void TimelineLoadingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void TimelineLoadingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}

void TimelineLoadingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = style_->color(style_->theme.text.secondary);
    const QFontMetricsF metrics(textFont());
    const qreal total = spinnerSize + spacing + metrics.height();
    const qreal top = (height() - total) / 2;

    // The spinner: spokes fading behind the leading one.
    const QPointF center(width() / 2.0, top + spinnerSize / 2);
    for (int i = 0; i < spokes; ++i) {
        // How many steps ago this spoke led. At step 2, spoke 2 has age 0, spoke 1 has 1 and spoke
        // 3 has 7; adding the spoke count keeps the remainder from going negative.
        const int age = (step_ - i + spokes) % spokes;
        const qreal angle = 2 * M_PI * i / spokes;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        // Opacity falls from 1.0 at age 0 to 0.3 at age 7.
        QPen pen(PanelStyle::withOpacity(secondary, 1.0 - 0.8 * age / spokes), 1.8);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(center + direction * (spinnerSize * 0.25), center + direction * (spinnerSize * 0.5 - 1));
    }

    painter.setFont(textFont());
    painter.setPen(secondary);
    painter.drawText(QRectF(0, top + spinnerSize + spacing, width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace vantory
