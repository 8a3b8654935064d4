/*
 * Joins two ReminderCardButton children into one rounded box. The parent paints the fill, border
 * and divider, and the children draw only their labels on top. The chevron's size is fixed at
 * construction, while the main part gets its width from setText, which in turn sets the size hint,
 * the chevron's place and the divider's. setLook passes the label colours down to both children.
 */
#include "Vantory/Notifications/ReminderSplitButton.h"

#include "Vantory/Shared/PanelStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace vantory {

namespace {
constexpr qreal dividerWidth = 0.5;
constexpr qreal dividerHeight = 16;
constexpr qreal borderWidth = 0.5;

} // namespace

ReminderSplitButton::ReminderSplitButton(const QFont& font, int mainPaddingLeft, int mainPaddingRight, int chevronWidth,
                                         QWidget* parent)
    : QWidget(parent),
      main_(new ReminderCardButton(this)),
      chevron_(new ReminderCardButton(this)),
      font_(font),
      paddingLeft_(mainPaddingLeft),
      paddingRight_(mainPaddingRight)
{
    setFocusPolicy(Qt::NoFocus);
    chevron_->setGlyph(ReminderCardButton::Glyph::chevronDown, 9, QSize(chevronWidth, height));
}

void ReminderSplitButton::setText(const QString& text)
{
    main_->setLabel(text, font_, QMargins(paddingLeft_, 0, paddingRight_, 0), height);
    resize(sizeHint());
    // Placed directly as well, because Qt holds back the resize event of a hidden widget until it
    // is shown.
    layoutParts();
    updateGeometry();
}

void ReminderSplitButton::setLook(const Look& look)
{
    if (look_ == look)
        return;
    look_ = look;
    main_->setLabelColor(look.label);
    chevron_->setLabelColor(PanelStyle::withOpacity(look.label, look.chevronOpacity));
    update();
}

QSize ReminderSplitButton::sizeHint() const
{
    return QSize(main_->sizeHint().width() + chevron_->sizeHint().width(), height);
}

void ReminderSplitButton::resizeEvent(QResizeEvent*)
{
    layoutParts();
}

// Places the parts by their size hints, not by the widget's width, so extra width stays empty at
// the right. A main part of 60 and a chevron of 24 cover 0 to 60 and 60 to 84.
void ReminderSplitButton::layoutParts()
{
    main_->setGeometry(0, 0, main_->sizeHint().width(), height);
    chevron_->setGeometry(main_->sizeHint().width(), 0, chevron_->sizeHint().width(), height);
}

void ReminderSplitButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the box's edge.
    const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    // A stroke is centred on its path, so the inset of 0.25 keeps the whole 0.5 line within the
    // widget.
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.fillPath(shape, look_.fill);
    if (look_.border.alpha() > 0)
        painter.strokePath(shape, QPen(look_.border, borderWidth));
    // Centred on the seam between the parts: with a main width of 60 the divider runs from x 59.75
    // to 60.25 and from y 6 to 22.
    const qreal x = main_->sizeHint().width();
    painter.fillRect(QRectF(x - dividerWidth / 2, (height - dividerHeight) / 2, dividerWidth, dividerHeight),
                     PanelStyle::withOpacity(look_.label, look_.dividerOpacity));
}

} // namespace vantory
