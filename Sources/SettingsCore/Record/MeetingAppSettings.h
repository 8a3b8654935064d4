#pragma once

#include "SharedCore/OpenBehavior.h"

#include <QMap>
#include <QSet>
#include <QString>

namespace vantory {

struct MeetingAppSettings {
    // Names no service: the create action takes the one the platform-usage ranking puts first.
    static constexpr const char16_t* automaticCreateMeetingService = u"automatic";

    OpenBehavior defaultBehavior = OpenBehavior::defaultBrowser;
    // Keyed by the raw text of a MeetingPlatform.
    QMap<QString, OpenBehavior> behaviorByPlatformID;
    // Platforms whose choice the user made, as opposed to one matched to the installed apps.
    QSet<QString> userConfiguredPlatformIDs;
    QString shortcutCreateMeetingServiceID = QString::fromUtf16(automaticCreateMeetingService);
    QString customCreateMeetingURL;

    OpenBehavior behavior(const QString& platformID) const
    {
        return behaviorByPlatformID.value(platformID, defaultBehavior);
    }
    void setBehavior(OpenBehavior behavior, const QString& platformID);
    void clearBehavior(const QString& platformID);

    friend bool operator==(const MeetingAppSettings&, const MeetingAppSettings&) = default;
};

} // namespace vantory
