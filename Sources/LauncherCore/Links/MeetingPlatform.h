#pragma once

#include "SharedCore/EnumText.h"
#include "SharedCore/OpenBehavior.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace vantory {

struct PlatformDescriptor;

// The meeting platforms the system recognises, plus `unknown` for a link it does not. The raw
// text (the case name) is what the settings and the platform-usage record store. The order is
// the order of the platform table: on a tie in detection the earlier platform wins.
enum class MeetingPlatform {
    zoom,
    meet,
    teams,
    webex,
    hangouts,
    jitsi,
    ringCentral,
    amazonChime,
    goToMeeting,
    whereby,
    skype,
    slack,
    discord,
    blueJeans,
    zohoMeeting,
    lifesize,
    livestorm,
    gather,
    around,
    tuple,
    streamYard,
    dialpad,
    vonage,
    eightByEight,
    livekit,
    tencentMeeting,
    lark,
    pumble,
    riverside,
    demio,
    faceTime,
    phone,
    unknown,
};

template <> struct EnumCases<MeetingPlatform> {
    static constexpr std::array values{
        MeetingPlatform::zoom,        MeetingPlatform::meet,           MeetingPlatform::teams,
        MeetingPlatform::webex,       MeetingPlatform::hangouts,       MeetingPlatform::jitsi,
        MeetingPlatform::ringCentral, MeetingPlatform::amazonChime,    MeetingPlatform::goToMeeting,
        MeetingPlatform::whereby,     MeetingPlatform::skype,          MeetingPlatform::slack,
        MeetingPlatform::discord,     MeetingPlatform::blueJeans,      MeetingPlatform::zohoMeeting,
        MeetingPlatform::lifesize,    MeetingPlatform::livestorm,      MeetingPlatform::gather,
        MeetingPlatform::around,      MeetingPlatform::tuple,          MeetingPlatform::streamYard,
        MeetingPlatform::dialpad,     MeetingPlatform::vonage,         MeetingPlatform::eightByEight,
        MeetingPlatform::livekit,     MeetingPlatform::tencentMeeting, MeetingPlatform::lark,
        MeetingPlatform::pumble,      MeetingPlatform::riverside,      MeetingPlatform::demio,
        MeetingPlatform::faceTime,    MeetingPlatform::phone,          MeetingPlatform::unknown,
    };
};

// The case name, e.g. "ringCentral". fromRawValue<MeetingPlatform>() reads it back (exact case).
QString rawValue(MeetingPlatform platform);
// The table row's name, e.g. "8x8 Meet"; "Other" for `unknown`.
QString displayName(MeetingPlatform platform);
// The platform's row of the table; for `unknown` a row named "Other" with empty lists.
const PlatformDescriptor& descriptor(MeetingPlatform platform);
// Name of the platform's picture in the application's images, for the four that have one.
std::optional<QString> assetName(MeetingPlatform platform);
// The open choices offered for the platform, in the order the preferences list them (which is
// not OpenBehavior's own order): the native app first, except for `unknown`, then the browsers.
QList<OpenBehavior> availableOpenBehaviors(MeetingPlatform platform);

inline size_t qHash(MeetingPlatform platform, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(platform), seed);
}

} // namespace vantory
