#include "Vantory/Shell/Appearance.h"

#include <QPalette>

namespace vantory {

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Secondary and tertiary text are the label colour made fainter, as the desktop's own dimmed text;
// secondary text still reads at 4.5:1 (half-transparent black on a light window falls just short).
Appearance fromLabel(bool isDark, const QColor& window, const QColor& label)
{
    return {isDark, window, label, withAlpha(label, isDark ? 0.55 : 0.6), withAlpha(label, isDark ? 0.25 : 0.26)};
}

} // namespace

QColor Appearance::system(SystemColor color) const
{
    switch (color) {
    case SystemColor::windowBackground:
        return windowBackground;
    case SystemColor::label:
        return label;
    case SystemColor::secondaryLabel:
        return secondaryLabel;
    case SystemColor::tertiaryLabel:
        return tertiaryLabel;
    }
    return label;
}

Appearance Appearance::standardLight()
{
    return fromLabel(false, QColor(236, 236, 236), QColor::fromRgbF(0, 0, 0, 0.85f));
}

Appearance Appearance::standardDark()
{
    return fromLabel(true, QColor(30, 30, 30), QColor::fromRgbF(1, 1, 1, 0.85f));
}

bool Appearance::isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

Appearance Appearance::fromPalette(const QPalette& palette, bool isDark)
{
    if (isDarkPalette(palette) != isDark)
        return isDark ? standardDark() : standardLight();
    return fromLabel(isDark, palette.color(QPalette::Active, QPalette::Window),
                     palette.color(QPalette::Active, QPalette::WindowText));
}

} // namespace vantory
