#pragma once

#include <QColor>

class QPalette;

namespace vantory {

// The colours the desktop gives for text and window backgrounds.
enum class SystemColor { windowBackground, label, secondaryLabel, tertiaryLabel };

// Light or dark, with the desktop's own colours for that appearance. Adaptive theme colours are
// resolved against one of these each time they are drawn.
struct Appearance {
    bool isDark = false;
    QColor windowBackground;
    QColor label;
    QColor secondaryLabel;
    QColor tertiaryLabel;

    QColor system(SystemColor color) const;

    // Neutral colours for when the palette does not match the appearance (a light Qt palette on a
    // desktop that asks for dark).
    static Appearance standardLight();
    static Appearance standardDark();
    // The palette's window and text colours when its window lightness agrees with `isDark`, else the
    // standard set of that appearance.
    static Appearance fromPalette(const QPalette& palette, bool isDark);
    // Whether a palette's window background is dark (lightness below the middle).
    static bool isDarkPalette(const QPalette& palette);

    friend bool operator==(const Appearance&, const Appearance&) = default;
};

} // namespace vantory
