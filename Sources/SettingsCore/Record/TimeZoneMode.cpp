/*
 * Gives each time zone mode two texts: a fixed raw one that identifies it in storage, and a label
 * for people that can be reworded without affecting stored settings.
 */
#include "SettingsCore/Record/TimeZoneMode.h"

namespace vantory {

QString rawValue(TimeZoneMode value)
{
    switch (value) {
    case TimeZoneMode::automatic:
        return QStringLiteral("automatic");
    case TimeZoneMode::manual:
        return QStringLiteral("manual");
    }
    Q_UNREACHABLE();
    return {};
}

QString displayName(TimeZoneMode value)
{
    switch (value) {
    case TimeZoneMode::automatic:
        return QStringLiteral("Automatic");
    case TimeZoneMode::manual:
        return QStringLiteral("Choose…");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
