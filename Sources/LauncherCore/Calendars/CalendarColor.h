#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vantory::CalendarColor {

// The colour shown for a calendar that has none (or one that cannot be read).
inline constexpr char16_t fallbackHex[] = u"#8E8E93";

// A calendar colour as the store writes it, turned into "#RRGGBB" upper case. Reads "#RGB",
// "#RRGGBB", "#RRRGGGBBB", "#RRRRGGGGBBBB" and "rgb(...)"/"rgba(...)" with 0-255 numbers or
// percentages (alpha is ignored). Each channel is its share of full intensity, clamped to 0...1,
// times 255, truncated. Anything else gives the fallback.
QString hexText(const std::optional<QString>& colour);

} // namespace vantory::CalendarColor
