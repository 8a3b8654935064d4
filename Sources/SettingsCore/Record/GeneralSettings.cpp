#include "SettingsCore/Record/GeneralSettings.h"

#include "SharedCore/TimeZoneName.h"

namespace vantory {

QTimeZone GeneralSettings::resolvedTimeZone() const
{
    // The name comes from the settings file: only a zone-database name reaches Qt's loader.
    if (timeZoneMode == TimeZoneMode::manual) {
        if (std::optional<QTimeZone> zone = TimeZoneName::databaseZone(manualTimeZoneIdentifier))
            return *zone;
    }
    return currentSystemTimeZone();
}

} // namespace vantory
