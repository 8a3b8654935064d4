#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QStringView>

class QPainter;

// Our own small glyphs (Resources/Symbols/<name>.svg: "gear", "link", "xmark", …), drawn in one
// colour: their shapes keep their shading and take the colour given.
namespace vantory::Symbol {

// Draws the glyph scaled to fit `target`, centred. An unknown name draws nothing.
void paint(QPainter& painter, const QRectF& target, QStringView name, const QColor& color);

// The glyph as an icon of `size` device-independent pixels, sharp at 1x and 2x.
QIcon icon(QStringView name, const QColor& color, int size = 16);

} // namespace vantory::Symbol
