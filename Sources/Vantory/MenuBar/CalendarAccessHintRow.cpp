/*
 * Shows one line made of a painted glyph and text, with two child buttons placed from the right
 * edge. setKind and resizeEvent both run layoutChildren, and textRect then reads the buttons'
 * geometry to find where the text must stop, so layout has to come before painting. Clicks only
 * run the callbacks given at construction; the row does not hide itself.
 */
#include "Vantory/MenuBar/CalendarAccessHintRow.h"

#include "Vantory/Components/Symbol.h"
#include "Vantory/Components/SymbolButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace vantory {

namespace {

constexpr qreal glyphSize = 11;
constexpr qreal spacing = 6;
constexpr int rowHeight = 26;

QFont textFont()
{
    return PanelStyle::font(11);
}

} // namespace

CalendarAccessHintRow::CalendarAccessHintRow(const PanelStyle* style, std::function<void()> onAllowAccess,
                                             std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent),
      style_(style)
{
    setAccessibleName(text());
    allow_ = new QPushButton(CalendarAccessHints::buttonTitle(CalendarAccessHint::allowAccess), this);
    allow_->setToolTip(QStringLiteral("Allow Calendar Access"));
    allow_->setFont(PanelStyle::font(11));
    allow_->setAutoDefault(false);
    connect(allow_, &QPushButton::clicked, this, [action = std::move(onAllowAccess)] {
        // Calling an empty std::function throws, so a missing callback makes the click do nothing.
        if (action)
            action();
    });
    dismiss_ = new SymbolButton(style_, QStringLiteral("xmark"), 9, QStringLiteral("Dismiss"),
                                CalendarAccessHints::dismissHelp(), this);
    // Replaces the 28 by 28 the button fixes for itself, which would not fit the 26 pixel line.
    dismiss_->setFixedSize(20, 20);
    connect(dismiss_, &QToolButton::clicked, this, [action = std::move(onDismiss)] {
        if (action)
            action();
    });
    // Comes last because it uses both buttons; it sets the first visibility and positions.
    setKind(kind_);
}

QPushButton* CalendarAccessHintRow::offerButton() const
{
    return kind_ == CalendarAccessHint::allowAccess ? allow_ : nullptr;
}

void CalendarAccessHintRow::setKind(CalendarAccessHint kind)
{
    kind_ = kind;
    allow_->setVisible(kind == CalendarAccessHint::allowAccess);
    layoutChildren();
    update();
}

QSize CalendarAccessHintRow::sizeHint() const
{
    // The extra height stays blank below the line, since everything is centred within rowHeight
    // and not the widget's height.
    return {380, rowHeight + int(style_->theme.spacing.xs)};
}

QRectF CalendarAccessHintRow::textRect() const
{
    const qreal left = style_->theme.spacing.md + glyphSize + spacing;
    qreal right = dismiss_->geometry().left() - spacing;
    // isHidden() reports only an explicit hide, so this is right even before the row itself is
    // shown, when isVisible() would still be false.
    if (!allow_->isHidden())
        right = allow_->geometry().left() - std::max(spacing, 4.0);
    // A row too narrow for its buttons gives a width of 0, never a negative one.
    return QRectF(left, 0, std::max(0.0, right - left), rowHeight);
}

void CalendarAccessHintRow::layoutChildren()
{
    const int right = int(width() - style_->theme.spacing.md);
    dismiss_->move(right - dismiss_->width(), (rowHeight - dismiss_->height()) / 2);
    // As wide as its word: the question needs the room more than the button.
    const QSize offer(int(std::ceil(QFontMetricsF(allow_->font()).horizontalAdvance(allow_->text()))) + 20,
                      std::min(allow_->sizeHint().height(), rowHeight - 2));
    // Placed from the cross leftwards, so the cross must be moved first. The height is at most 24,
    // which leaves at least 1 pixel above: (26 - 24) / 2.
    allow_->setGeometry(dismiss_->x() - int(spacing) - offer.width(), (rowHeight - offer.height()) / 2, offer.width(),
                        offer.height());
}

void CalendarAccessHintRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void CalendarAccessHintRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = style_->color(style_->theme.text.secondary);
    const qreal left = style_->theme.spacing.md;
    Symbol::paint(painter, QRectF(left, (rowHeight - glyphSize) / 2, glyphSize, glyphSize), u"calendar", secondary);
    const QRectF area = textRect();
    painter.setFont(textFont());
    painter.setPen(secondary);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(textFont()).elidedText(text(), Qt::ElideRight, area.width()));
}

} // namespace vantory
