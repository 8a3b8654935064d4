/*
 * Maps each icon style to its stored text and its display text.
 */
#include "SettingsCore/Record/MenuBarIconStyle.h"

namespace vantory {

QString rawValue(MenuBarIconStyle value)
{
    switch (value) {
    case MenuBarIconStyle::color:
        return QStringLiteral("color");
    case MenuBarIconStyle::monochrome:
        return QStringLiteral("monochrome");
    }
    Q_UNREACHABLE();
    return {};
}

QString displayName(MenuBarIconStyle value)
{
    switch (value) {
    case MenuBarIconStyle::color:
        return QStringLiteral("Color");
    // Only the display text says "Black & white"; the stored text stays "monochrome", and changing
    // that would break the match with saved settings.
    case MenuBarIconStyle::monochrome:
        return QStringLiteral("Black & white");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
