#pragma once

#include "Vantory/Shell/Appearance.h"

#include <QColor>

#include <variant>

namespace vantory {

// A colour of the theme: fixed, one of the desktop's own, or one for dark and one for light
// appearance. It is resolved when drawn, so a change of appearance shows at the next repaint.
class ThemeColor {
public:
    using Source = std::variant<QColor, SystemColor>;

    ThemeColor(QColor fixed) : dark_(fixed), light_(fixed) { }
    ThemeColor(SystemColor system) : dark_(system), light_(system) { }
    // `dark` in a dark appearance, `light` in a light one.
    static ThemeColor adaptive(Source dark, Source light) { return ThemeColor(std::move(dark), std::move(light)); }

    // The platform's white or black with this opacity.
    static QColor white(qreal alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }
    static QColor black(qreal alpha) { return QColor::fromRgbF(0, 0, 0, float(alpha)); }
    // Components out of 255, opacity 0...1.
    static QColor rgb(int red, int green, int blue, qreal alpha = 1.0)
    {
        QColor color(red, green, blue);
        color.setAlphaF(float(alpha));
        return color;
    }

    QColor resolve(const Appearance& appearance) const;

    friend bool operator==(const ThemeColor&, const ThemeColor&) = default;

private:
    ThemeColor(Source dark, Source light) : dark_(std::move(dark)), light_(std::move(light)) { }

    Source dark_;
    Source light_;
};

} // namespace vantory
