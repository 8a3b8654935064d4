/*
 * Derives colours and a font from the palette or font passed in, keeping no state;
 * secondaryPalette and captionText both start from secondaryText, so a change to its opacity
 * reaches both.
 */
#include "Vantory/Preferences/PreferenceRowStyle.h"

#include "Vantory/Shell/ReadableColor.h"
#include "Vantory/Shell/SchemePalette.h"

namespace vantory::PreferenceRowStyle {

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
    // Without a colour group, setColor writes the role for active, inactive and disabled alike.
    faded.setColor(QPalette::WindowText, color);
    faded.setColor(QPalette::Text, color);
    faded.setColor(QPalette::ButtonText, color);
    return faded;
}

QColor warning(const QPalette& palette)
{
    return SchemePalette::warningText(palette);
}

QColor captionText(const QPalette& palette)
{
    // Taken as it shows on the window; it must read there and on the group's base.
    return ReadableColor::thinStrokesOn(secondaryText(palette),
                                        {palette.color(QPalette::Window), palette.color(QPalette::Base)});
}

QFont caption(const QFont& font)
{
    QFont small = font;
    // A font sized in points reports pixel size -1. So 13 px gives 11 and 10 px stops at 9, while
    // 10 pt gives 8.5.
    if (font.pixelSize() > 0)
        small.setPixelSize(qMax(9, font.pixelSize() - 2));
    else
        small.setPointSizeF(qMax(7.0, font.pointSizeF() - 1.5));
    return small;
}

} // namespace vantory::PreferenceRowStyle
