/*
 * Draws the tip as a rounded, outlined panel with a small stack glyph, an elided question and two
 * buttons whose clicks go to the callbacks given at construction. The buttons are placed from the
 * right edge inwards, and painting then gives the question whatever width is left of the decline
 * button. Button colours are stored in the buttons, so an appearance change has to set them again,
 * while the panel, glyph and text resolve their colours at each paint.
 */
#include "Vantory/Notifications/ReminderStackTipView.h"

#include "SettingsCore/Record/NotificationSettings.h"
#include "Vantory/Notifications/ReminderCardButton.h"

#include <QPainter>
#include <QPainterPath>

namespace vantory {

namespace {
constexpr int paddingLeft = 12;
constexpr int paddingRight = 6;
constexpr int spacing = 8;
constexpr qreal glyphSize = 12;
constexpr qreal strokeWidth = 0.5;
} // namespace

ReminderStackTipView::ReminderStackTipView(std::function<void()> onAccept, std::function<void()> onDecline,
                                           ReminderViewContext context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      decline_(new ReminderCardButton(this)),
      accept_(new ReminderCardButton(this))
{
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
    // Copied into a qint64 for the tool tip; text() reads the same setting, so both name the same
    // delay.
    const qint64 seconds = NotificationSettings::suggestedStackAfterSeconds;
    setToolTip(QStringLiteral("Several reminders fold into one stack %1 seconds after they appear, with the meeting "
                              "you join most on top. Change this any time in Settings › Meetings, under Reminder "
                              "card options.")
                   .arg(seconds));
    decline_->setLabel(QStringLiteral("Not Now"), PanelStyle::font(11.5, QFont::Medium), QMargins(), 22);
    decline_->setHelp(QString(), QStringLiteral("Not Now"));
    accept_->setLabel(QStringLiteral("Turn On"), PanelStyle::font(11.5, QFont::DemiBold), QMargins(10, 0, 10, 0), 22);
    accept_->setHelp(QString(), QStringLiteral("Turn On"));
    // An empty callback is allowed: the click then does nothing, where calling an empty
    // std::function would throw.
    connect(accept_, &QAbstractButton::clicked, this, [onAccept = std::move(onAccept)] {
        if (onAccept)
            onAccept();
    });
    connect(decline_, &QAbstractButton::clicked, this, [onDecline = std::move(onDecline)] {
        if (onDecline)
            onDecline();
    });
    context_.followAppearance(this, [this] {
        applyColors();
        update();
    });
    // followAppearance only reports later changes, so the first colours are set here. The layout
    // comes last because it uses the buttons' size hints, which depend on the labels set above.
    applyColors();
    layoutButtons();
}

QString ReminderStackTipView::text() const
{
    return QStringLiteral("Stack reminders after %1s?").arg(NotificationSettings::suggestedStackAfterSeconds);
}

void ReminderStackTipView::applyColors()
{
    const Appearance appearance = context_.currentAppearance();
    decline_->setLabelColor(context_.theme().text.secondary.resolve(appearance));
    accept_->setLabelColor(Qt::white);
    accept_->setFill(ReminderColors::accent(), 6);
}

void ReminderStackTipView::resizeEvent(QResizeEvent*)
{
    layoutButtons();
}

// Works from right to left, so a wider label takes room from the text, not from the other button.
// At the tip's height of 34 the 22 high buttons start at y = (34 - 22) / 2 = 6.
void ReminderStackTipView::layoutButtons()
{
    const int top = (height() - 22) / 2;
    int x = width() - paddingRight - accept_->sizeHint().width();
    accept_->setGeometry(x, top, accept_->sizeHint().width(), 22);
    x -= spacing + decline_->sizeHint().width();
    decline_->setGeometry(x, top, decline_->sizeHint().width(), 22);
}

void ReminderStackTipView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = context_.currentAppearance();
    const VantoryTheme& theme = context_.theme();
    QPainterPath shape;
    // Inset by half the stroke (0.25), as a stroke is centred on its path and its outer half would
    // otherwise be cut off at the widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(strokeWidth / 2, strokeWidth / 2, -strokeWidth / 2, -strokeWidth / 2),
                         cornerRadius, cornerRadius);
    painter.fillPath(shape, ReminderColors::material(appearance));
    painter.strokePath(shape, QPen(theme.surface.stroke.resolve(appearance), strokeWidth));

    // Two cards, one behind the other: the stack.
    const QColor secondary = theme.text.secondary.resolve(appearance);
    // At height 34 the glyph spans x 12 to 24 and y 11 to 23: the front card fills y 15 to 23, and
    // the two lines at y 13 and 11 get shorter towards the back.
    const QRectF glyph(paddingLeft, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
    painter.setPen(QPen(secondary, 1.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(glyph.left(), glyph.top() + 4, glyph.width(), glyph.height() - 4), 2, 2);
    painter.drawLine(QPointF(glyph.left() + 2, glyph.top() + 2), QPointF(glyph.right() - 2, glyph.top() + 2));
    painter.drawLine(QPointF(glyph.left() + 4, glyph.top()), QPointF(glyph.right() - 4, glyph.top()));

    const qreal textLeft = glyph.right() + spacing;
    const qreal textRight = decline_->geometry().left() - 4;
    // The font must be set before eliding, since painter.fontMetrics() measures with the painter's
    // current font.
    painter.setFont(PanelStyle::font(11.5, QFont::Medium));
    painter.setPen(theme.text.primary.resolve(appearance));
    const QString line = painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRight - textLeft));
    painter.drawText(QRectF(textLeft, 0, textRight - textLeft, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
}

} // namespace vantory
