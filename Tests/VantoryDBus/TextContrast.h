#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace vantory::test {

// Reads how well the texts and glyphs of a rendered window stand out from what is behind them, by
// the WCAG 2 contrast ratio of their colours' relative luminance.
//
// The texts are found by walking the window's widgets (labels, buttons, check boxes, line edits,
// combo boxes, list entries, menu entries) for the rectangle each one draws its text in; the image
// gives the colours. Behind the text is the rectangle's most frequent colour (text covers far less
// than its box); the text's colour is the pixel that differs most from it, the full-strength core
// of a stroke rather than its anti-aliased edge. A text drawn in the wrong colour shows as a low
// ratio whatever the font does, and an empty box as none at all.
namespace TextContrast {

struct Reading {
    QString what;
    double ratio = 0;
    double required = 0;
    QColor ink;
    QColor background;
};

double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& first, const QColor& second);
// The most frequent colour of the image inside `rect`.
QColor dominantColor(const QImage& image, const QRect& rect);

// Every visible text (4.5:1) and indicator glyph (3:1: chevrons, check-box outlines, combo-box
// arrows) of `window` as rendered in `image` (`window->grab()`); disabled controls are exempt.
QList<Reading> readWindow(QWidget& window, const QImage& image);

} // namespace TextContrast
} // namespace vantory::test
