#include "SettingsCore/Record/GeneralSettings.h"

namespace vantory {

QTimeZone GeneralSettings::resolvedTimeZone() const
{
    if (timeZoneMode == TimeZoneMode::manual && !manualTimeZoneIdentifier.isEmpty()) {
        const QTimeZone zone(manualTimeZoneIdentifier.toUtf8());
        if (zone.isValid())
            return zone;
    }
    return currentSystemTimeZone();
}

} // namespace vantory
