#include "Vantory/Shell/ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace vantory::ReadableColor {

namespace {

// A blend drawn in 8-bit steps can land a step away from the exact one, which moves the ratio on a
// dark background by up to about one and a half per cent for each blended layer.
constexpr double spare = 1.03;
// Lightness moves in half an 8-bit step at a time: no drawn colour in between is missed.
constexpr int steps = 510;

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The ratio against the background it reads worst on.
double weakest(const QColor& color, const QList<QColor>& backgrounds)
{
    double ratio = 21;
    for (const QColor& background : backgrounds)
        ratio = std::min(ratio, contrast(color, background));
    return ratio;
}

} // namespace

QColor over(const QColor& top, const QColor& bottom)
{
    const QColor a = top.toRgb();
    const QColor b = bottom.toRgb();
    const double alpha = a.alphaF();
    const auto mix = [alpha](double x, double y) { return float(x * alpha + y * (1 - alpha)); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()));
}

double contrast(const QColor& ink, const QColor& background)
{
    const double a = luminance(over(ink, background));
    const double b = luminance(background.toRgb());
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor on(const QColor& color, const QList<QColor>& backgrounds, double minimum)
{
    const double wanted = minimum * spare;
    if (weakest(color, backgrounds) >= wanted)
        return color;
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    float alpha = 0;
    color.toHsl().getHslF(&hue, &saturation, &lightness, &alpha);
    // As it will be drawn: in whole 8-bit steps.
    const auto withLightness = [&](double value) {
        return QColor::fromRgba(QColor::fromHslF(hue, saturation, float(std::clamp(value, 0.0, 1.0)), alpha).rgba());
    };
    // Out from the colour's own lightness, a step each way in turn: the nearest that reads wins.
    for (int step = 1; step <= steps; ++step) {
        for (const int direction : {-1, 1}) {
            const double value = lightness + direction * double(step) / steps;
            if (value < 0 || value > 1)
                continue;
            const QColor candidate = withLightness(value);
            if (weakest(candidate, backgrounds) >= wanted)
                return candidate;
        }
    }
    const QColor darkest = withLightness(0);
    const QColor lightest = withLightness(1);
    return weakest(darkest, backgrounds) >= weakest(lightest, backgrounds) ? darkest : lightest;
}

QColor solidOn(const QColor& color, const QList<QColor>& backgrounds, double minimum)
{
    const QColor readable = on(color, backgrounds, minimum);
    if (backgrounds.isEmpty() || weakest(readable, backgrounds) >= minimum)
        return readable;
    return on(over(color, backgrounds.constFirst()), backgrounds, minimum);
}

QColor thinStrokesOn(const QColor& color, const QList<QColor>& backgrounds, double minimum)
{
    constexpr float strokeCover = 0.75f;
    QColor stroke = backgrounds.isEmpty() ? color : over(color, backgrounds.constFirst());
    stroke.setAlphaF(strokeCover);
    QColor readable = on(stroke, backgrounds, minimum);
    readable.setAlphaF(1.0f);
    return readable;
}

} // namespace vantory::ReadableColor
