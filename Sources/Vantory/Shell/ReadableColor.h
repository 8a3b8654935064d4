#pragma once

#include <QColor>
#include <QList>

// How well a colour reads on another (the WCAG 2 contrast ratio of their relative luminance), and
// the one rule that makes a colour read: keep its hue, saturation and opacity, and move only its
// lightness, as little as it takes. The palette's error, warning and selection colours and the
// panels' badges, markers and status texts all go through it, so a colour chosen for one scheme
// still reads in the other.
namespace vantory::ReadableColor {

// What the WCAG asks of text: 4.5:1.
inline constexpr double textRatio = 4.5;
// What it asks of glyphs and of the edges that show where a control or a box ends: 3:1.
inline constexpr double graphicRatio = 3.0;

// `top` drawn over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom);

// The contrast ratio (1 to 21) of `ink`, drawn with its own opacity over the opaque `background`.
double contrast(const QColor& ink, const QColor& background);

// `color` with its lightness moved as little as it takes to reach `minimum` against every one of
// the opaque `backgrounds`, in whole 8-bit steps as it will be drawn, with a little to spare for
// the rounding of backgrounds that are themselves blends. A colour that reads with 3 % to spare
// comes back unchanged; one that reads with less is moved too, and one that can reach `minimum` in
// neither direction comes back at the end that reads best.
QColor on(const QColor& color, const QList<QColor>& backgrounds, double minimum = textRatio);

// As `on`, for a translucent colour that lets so much of what it lies on show through that no
// lightness reaches `minimum` (white at 35 % on a grey): that one is taken as it shows on the first
// of `backgrounds`, opaque, and moved from there.
QColor solidOn(const QColor& color, const QList<QColor>& backgrounds, double minimum = textRatio);

// As `on`, for a text so small that its main strokes are narrower than a pixel: drawn, they show as
// the colour at about three quarters opacity (a stem that falls across two pixels covers neither
// whole), fainter than the colour itself.
// `color` is taken as it shows on the first of `backgrounds`, opaque, so that its lightness can move
// both ways, and comes back opaque, moved until even those strokes read.
QColor thinStrokesOn(const QColor& color, const QList<QColor>& backgrounds, double minimum = textRatio);

} // namespace vantory::ReadableColor
