#include "Vantory/Shell/VantoryStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace vantory {

namespace {
QColor opaqueOver(const QColor& color, const QColor& background)
{
    const qreal alpha = color.alphaF();
    return QColor::fromRgbF(float(color.redF() * alpha + background.redF() * (1 - alpha)),
                            float(color.greenF() * alpha + background.greenF() * (1 - alpha)),
                            float(color.blueF() * alpha + background.blueF() * (1 - alpha)));
}
} // namespace

VantoryStyle::VantoryStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

QColor VantoryStyle::checkBoxOutline(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor text = opaqueOver(palette.color(QPalette::WindowText), window);
    // 55% of the way from the window to the text: at least 3:1 against the window and the box's
    // own base colour in the light and the dark palettes alike.
    constexpr qreal share = 0.55;
    return QColor::fromRgbF(float(window.redF() + (text.redF() - window.redF()) * share),
                            float(window.greenF() + (text.greenF() - window.greenF()) * share),
                            float(window.blueF() + (text.blueF() - window.blueF()) * share));
}

void VantoryStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox
        || baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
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

} // namespace vantory
