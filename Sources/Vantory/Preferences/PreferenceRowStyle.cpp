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
    // The main strokes of text this small are narrower than a pixel: drawn, they cover a little over
    // 80% of it, and so read as the colour at that opacity. The secondary colour as it shows on the
    // window, opaque, so that its lightness can move both ways.
    constexpr float strokeCover = 0.82f;
    const QColor window = palette.color(QPalette::Window);
    QColor color = ReadableColor::over(secondaryText(palette), window);
    color.setAlphaF(strokeCover);
    QColor readable = ReadableColor::on(color, {window, palette.color(QPalette::Base)});
    readable.setAlphaF(1.0f);
    return readable;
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
