/*
 * Keeps the shared accent colours as function-local statics and hands out const references, so
 * callers hold no copies. Resolved against an appearance, each gives the same colour in dark and
 * light, except the one adaptive pair.
 */
#include "Vantory/Shell/VantoryColors.h"

namespace vantory::VantoryColors {

namespace {
// The returned QColor converts through ThemeColor's one-argument constructor, which stores it as
// both the dark and the light source.
ThemeColor rgb(int red, int green, int blue, qreal alpha = 1.0)
{
    return ThemeColor::rgb(red, green, blue, alpha);
}
} // namespace

// Function-local statics: built once, on first use, safely from any thread.
const ThemeColor& now()
{
    static const ThemeColor color = rgb(255, 69, 58);
    return color;
}
const ThemeColor& current()
{
    static const ThemeColor color = rgb(124, 116, 255);
    return color;
}
const ThemeColor& newMeeting()
{
    // Dark comes first: pale 125, 227, 148 there, deeper 27, 127, 59 in a light appearance. Both
    // arguments share a type, so swapping them would still compile.
    static const ThemeColor color = ThemeColor::adaptive(ThemeColor::rgb(125, 227, 148), ThemeColor::rgb(27, 127, 59));
    return color;
}
const ThemeColor& newMeetingBackground()
{
    // The stroke below uses the same green at 30% opacity against 12% here; a change of hue
    // belongs in both.
    static const ThemeColor color = rgb(50, 215, 75, 0.12);
    return color;
}
const ThemeColor& newMeetingStroke()
{
    static const ThemeColor color = rgb(50, 215, 75, 0.3);
    return color;
}
const ThemeColor& platformZoom()
{
    static const ThemeColor color = rgb(41, 120, 250);
    return color;
}
const ThemeColor& platformMeet()
{
    static const ThemeColor color = rgb(0, 168, 115);
    return color;
}
const ThemeColor& platformTeams()
{
    static const ThemeColor color = rgb(92, 92, 219);
    return color;
}
const ThemeColor& platformWebex()
{
    static const ThemeColor color = rgb(0, 176, 196);
    return color;
}
const ThemeColor& platformJitsi()
{
    static const ThemeColor color = rgb(245, 107, 48);
    return color;
}
const ThemeColor& platformRingCentral()
{
    static const ThemeColor color = rgb(255, 184, 36);
    return color;
}
const ThemeColor& platformAmazonChime()
{
    static const ThemeColor color = rgb(26, 107, 209);
    return color;
}
const ThemeColor& platformGoToMeeting()
{
    static const ThemeColor color = rgb(242, 130, 38);
    return color;
}
const ThemeColor& platformWhereby()
{
    static const ThemeColor color = rgb(232, 46, 87);
    return color;
}
const ThemeColor& platformPhone()
{
    static const ThemeColor color = rgb(56, 186, 69);
    return color;
}

} // namespace vantory::VantoryColors
