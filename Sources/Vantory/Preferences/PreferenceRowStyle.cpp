#include "Vantory/Preferences/PreferenceRowStyle.h"

namespace vantory::PreferenceRowStyle {

namespace {

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace

QColor secondaryText(const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.6f);
    return color;
}

QPalette secondaryPalette(const QPalette& palette)
{
    QPalette faded = palette;
    const QColor color = secondaryText(palette);
    faded.setColor(QPalette::WindowText, color);
    faded.setColor(QPalette::Text, color);
    faded.setColor(QPalette::ButtonText, color);
    return faded;
}

QColor warning(const QPalette& palette)
{
    return isDark(palette) ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xE0, 0x7B, 0x00);
}

QFont caption(const QFont& font)
{
    QFont small = font;
    if (font.pixelSize() > 0)
        small.setPixelSize(qMax(9, font.pixelSize() - 2));
    else
        small.setPointSizeF(qMax(7.0, font.pointSizeF() - 1.5));
    return small;
}

} // namespace vantory::PreferenceRowStyle
