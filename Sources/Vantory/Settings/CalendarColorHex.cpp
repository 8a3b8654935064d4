#include "Vantory/Settings/CalendarColorHex.h"

#include "Vantory/Components/HexColor.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace vantory::CalendarColorHex {

std::optional<QColor> parse(QStringView text)
{
    while (!text.isEmpty() && text.front() == u'#')
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == u'#')
        text.chop(1);
    if (text.size() != 6)
        return std::nullopt;
    // Six characters leave the theme's reader nothing to strip and no room for an alpha byte.
    return HexColor::parse(text);
}

QColor color(QStringView text)
{
    return parse(text).value_or(accentColor());
}

QColor accentColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

std::optional<QString> hexString(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    // Extended-range colours keep components outside 0...1; every other model converts to RGB.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    const auto component = [](float value) {
        if (std::isnan(value))
            return 0;
        const double clamped = std::clamp(double(value), 0.0, 1.0);
        return int(std::lround(clamped * 255.0));
    };
    return QStringLiteral("#%1%2%3")
        .arg(component(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace vantory::CalendarColorHex
