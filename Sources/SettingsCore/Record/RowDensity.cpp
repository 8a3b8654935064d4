/*
 * Maps each row density to its stored text and its display text.
 */
#include "SettingsCore/Record/RowDensity.h"

namespace vantory {

QString rawValue(RowDensity value)
{
    switch (value) {
    case RowDensity::compact:
        return QStringLiteral("compact");
    case RowDensity::minimal:
        return QStringLiteral("minimal");
    }
    Q_UNREACHABLE();
    return {};
}

QString displayName(RowDensity value)
{
    switch (value) {
    // The word "compact" occurs on both sides: stored, it means this case, but on screen "Compact"
    // is minimal.
    case RowDensity::compact:
        return QStringLiteral("Comfortable");
    case RowDensity::minimal:
        return QStringLiteral("Compact");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
