#pragma once

#include "Vantory/Shell/ThemeColor.h"

#include <QColor>
#include <QStringView>

#include <optional>

// A calendar's colour text ("#1B7F3B") as a colour.
namespace vantory::HexColor {

// Number signs at both ends are dropped; the rest is read as an unsigned 64-bit hexadecimal number
// (an optional sign, then hexadecimal digits); red, green and blue are its low three bytes, so an
// alpha byte in front of six digits has no effect. Nothing for empty, malformed or too long text,
// or a minus sign before a non-zero value.
std::optional<QColor> parse(QStringView text);

// The parsed colour, or the desktop's secondary text colour when the text cannot be read.
ThemeColor color(QStringView text);

} // namespace vantory::HexColor
