#include "Vantory/Shell/VantoryStyle.h"

#include "Vantory/Shell/FocusRing.h"
#include "Vantory/Shell/FocusedWheel.h"
#include "Vantory/Shell/ReadableColor.h"
#include "Vantory/Shell/SchemePalette.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace vantory {

VantoryStyle::VantoryStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())),
      focusedWheel_(new FocusedWheel(this))
{
}

QColor VantoryStyle::checkBoxOutline(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor text = ReadableColor::over(palette.color(QPalette::WindowText), window);
    // 55% of the way from the window to the text: at least 3:1 against the window and the box's
    // own base colour in the light and the dark palettes alike.
    constexpr qreal share = 0.55;
    return QColor::fromRgbF(float(window.redF() + (text.redF() - window.redF()) * share),
                            float(window.greenF() + (text.greenF() - window.greenF()) * share),
                            float(window.blueF() + (text.blueF() - window.blueF()) * share));
}

bool VantoryStyle::isFusion() const
{
    return baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void VantoryStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_FrameLineEdit && isFusion()) {
        drawLineEditEdge(option, painter);
        return;
    }
    if (element != PE_IndicatorCheckBox || !isFusion())
        return;
    // Over Fusion's own stroke, on the same half-pixel rectangle; a focus ring stays Fusion's.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(0.5, 0.5);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(checkBoxOutline(option->palette), 1));
    painter->drawRect(QRectF(option->rect).adjusted(0, 0, -1, -1));
    painter->restore();
}

// Fusion strokes an input box in the window colour made 40% darker: 2.3:1 around a white box on a
// light window, 1.1:1 on a dark one. The edge is drawn again, over Fusion's, in the palette's edge
// colour. A focused box is outlined in the accent, as Fusion does, but in the focus ring's: Fusion's
// darkened highlight reads 2.2 to 2.4:1 on a dark group.
void VantoryStyle::drawLineEditEdge(const QStyleOption* option, QPainter* painter) const
{
    const bool focused = option->state & State_HasFocus;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(focused ? focusRing(option->palette) : SchemePalette::edge(option->palette), 1));
    // Fusion's own rounded rectangle, on the same half pixels.
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
}

// Keyboard focus ------------------------------------------------------------------------------

QColor VantoryStyle::focusRing(const QPalette& palette)
{
    QColor accent = palette.color(QPalette::Highlight);
    accent.setAlpha(255);
    return ReadableColor::on(accent,
                             QList<QColor>{palette.color(QPalette::Window), palette.color(QPalette::Base)}
                                 + SchemePalette::buttonFaces(palette),
                             ReadableColor::graphicRatio);
}

void VantoryStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    if (!focusRing_)
        focusRing_ = new FocusRing(this);
}

void VantoryStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // A style set before the application runs is not polished for it: the first widget starts the ring.
    if (!focusRing_)
        focusRing_ = new FocusRing(this);
    focusedWheel_->take(widget);
}

void VantoryStyle::unpolish(QApplication* application)
{
    delete focusRing_.data();
    QProxyStyle::unpolish(application);
}

void VantoryStyle::unpolish(QWidget* widget)
{
    focusedWheel_->release(widget);
    QProxyStyle::unpolish(widget);
}

int VantoryStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    // Above the control, in its window or scroll area: a row that fits its control tightly would
    // otherwise cut the ring off.
    if (hint == SH_FocusFrame_AboveWidget)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

// QMenu measures a separator as a bare line, text or none, and Fusion adds no width for a section
// heading's text: a heading wider than every entry below it was cut.
QSize VantoryStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item || item->menuItemType != QStyleOptionMenuItem::Separator || item->text.isEmpty())
        return result;
    QStyleOptionMenuItem entry = *item;
    entry.menuItemType = QStyleOptionMenuItem::Normal;
    const QSize text = item->fontMetrics.size(Qt::TextSingleLine | Qt::TextShowMnemonic, item->text);
    result.setWidth(std::max(result.width(), QProxyStyle::sizeFromContents(type, &entry, text, widget).width()));
    return result;
}

void VantoryStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element != CE_FocusFrame) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The frame's rectangle is the control's grown by the frame's margins (the style's own, which item
    // views also lay out with): the ring fills them.
    const int width = qMax(
        1, qMin(pixelMetric(PM_FocusFrameHMargin, option, widget), pixelMetric(PM_FocusFrameVMargin, option, widget)));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const qreal half = width / 2.0;
    QPainterPath ring;
    ring.addRoundedRect(QRectF(option->rect).adjusted(half, half, -half, -half), 3, 3);
    painter->setPen(QPen(focusRing(option->palette), width));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(ring);
    painter->restore();
}

} // namespace vantory
