#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QObject;
class QPushButton;

namespace vantory::test {

// Reads how well the texts and glyphs of a rendered window stand out from what is behind them, by
// the WCAG 2 contrast ratio of their colours' relative luminance, and whether its input boxes have
// the scheme's lightness.
//
// The texts are found by walking the window's widgets (labels, buttons, check boxes, line edits,
// combo boxes, list entries, menu entries) for the rectangle each one draws its text in; the image
// gives the colours. Behind the text is the rectangle's most frequent colour (text covers far less
// than its box); the text's colour is the pixel that differs most from it, the full-strength core
// of a stroke rather than its anti-aliased edge. A text drawn in the wrong colour shows as a low
// ratio whatever the font does. A box of which nothing is on screen gives a reading that found
// nothing, never no reading at all.
namespace TextContrast {

struct Reading {
    enum class Kind {
        ink, // a text or glyph: `ratio` against `background`
        field, // an input box: its `background`
    };

    QString what;
    Kind kind = Kind::ink;
    // False where nothing of the box was on screen (scrolled away, cut off, no size).
    bool found = false;
    // Only part of the box was on screen: a scroll or window edge cut it.
    bool partial = false;
    double ratio = 0;
    double required = 0;
    QColor ink;
    QColor background;
    // What was read, the same on every page of a window.
    const QObject* source = nullptr;
};

double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& first, const QColor& second);
// The most frequent colour of the image inside `rect`.
QColor dominantColor(const QImage& image, const QRect& rect);
// The colour counted most often (opaque pixels, as read off an image).
QColor mostFrequent(const QHash<QRgb, int>& counts);
// Whether a window's or an input box's background has the lightness of the dark or light scheme.
bool backgroundMatches(const QColor& background, bool dark);

// A text a view paints by hand (a badge, the now marker, a card's status), which no widget of its
// own stands for: the widget it is drawn on, its box there, and what it is. Without a widget inside
// the window it reads as nothing, by name.
struct PaintedText {
    QPointer<QWidget> widget;
    QRectF rect;
    QString what;
    // 3:1 for a glyph (a chevron, a symbol) painted by hand.
    double required = 4.5;
};

// The edge of a box the application draws itself (an input box, the pattern box, a popover): the
// outline of `widget`'s rectangle must stand out at 3:1 from what lies around it. That is the
// window's pixels around a box inside it, and `behind`'s (the window a popup opens over) around a
// popup. Without a box on screen, or with nothing around it on screen, it reads as nothing, by name.
// A `box` inside the widget (in its coordinates: a chip on a button, a list's row) is read instead of
// the widget's own rectangle, against what lies around it there.
struct Edge {
    QPointer<QWidget> widget;
    QString what;
    QPointer<QWidget> behind;
    QRect box;
};

// Where the style draws a push button's icon, in the button's coordinates; empty without one.
QRect iconRect(const QPushButton& button);

// Every visible text (4.5:1), indicator glyph (3:1: chevrons, check-box outlines, combo-box
// arrows, a button's icon) and input box of `window` as rendered in `image` (`window->grab()`),
// each of `painted` (4.5:1, or its own ratio) and each of `edges` (3:1); disabled controls are exempt.
QList<Reading> readWindow(QWidget& window, const QImage& image, const QList<PaintedText>& painted = {},
                          const QList<Edge>& edges = {});

// The readings of every page of one window (scrolled a page further each time) made into one per
// thing read: each reading of a box that was whole on a page counts; a box that no page showed
// whole counts by its best part, and one that no page showed at all as found nothing.
QList<Reading> settle(const QList<Reading>& pages);

// What falls short in `readings`, one line each, named: a text or glyph below its ratio, an input
// box off the scheme's lightness, and a reading that found nothing.
QStringList shortfalls(const QList<Reading>& readings, bool dark);

} // namespace TextContrast
} // namespace vantory::test
