/*
 * Turns a theme colour into a paintable one: the appearance picks the source and supplies system
 * colours.
 */
#include "Vantory/Shell/ThemeColor.h"

namespace vantory {

QColor ThemeColor::resolve(const Appearance& appearance) const
{
    const Source& source = appearance.isDark ? dark_ : light_;
    if (const auto* color = std::get_if<QColor>(&source))
        return *color;
    return appearance.system(std::get<SystemColor>(source));
}

} // namespace vantory
