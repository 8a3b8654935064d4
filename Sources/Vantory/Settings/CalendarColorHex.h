#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>

// Colour texts of the calendar settings ("#0A84FF") and back. Stricter than the theme's reading
// (HexColor): exactly six digits, so short and alpha forms are refused rather than misread.
namespace vantory::CalendarColorHex {

// Number signs at both ends are dropped; exactly six characters must remain, read as an unsigned
// hexadecimal number (a leading "+" is allowed; a leading "-" only before zeros, giving black).
// Nothing for anything else.
std::optional<QColor> parse(QStringView text);

// The parsed colour, or the desktop's accent colour when the text is refused.
QColor color(QStringView text);

// The desktop's accent colour (the palette's highlight).
QColor accentColor();

// "#RRGGBB" in upper case: each component clamped to 0...1 and rounded to the nearest of 255 steps,
// halves away from zero; opacity ignored. Nothing for an invalid colour.
std::optional<QString> hexString(const QColor& color);

} // namespace vantory::CalendarColorHex
