/*
 * Maps a platform to its stored text, its table row, its picture and the ways to open its links.
 * Names come from the descriptor table, which is indexed by the enum's numeric value, so the enum
 * and the table must keep the same order. The stored texts are spelled out here instead,
 * independent of the names shown to the user.
 */
#include "LauncherCore/Links/MeetingPlatform.h"

#include "LauncherCore/Links/MeetingPlatforms.h"
#include "LauncherCore/Links/PlatformDescriptor.h"

namespace vantory {

// Usage scoring compares these texts with the saved ones, so a changed literal would stop older
// sightings of that platform from counting. A display name can change without that effect.
QString rawValue(MeetingPlatform platform)
{
    switch (platform) {
    case MeetingPlatform::zoom:
        return QStringLiteral("zoom");
    case MeetingPlatform::meet:
        return QStringLiteral("meet");
    case MeetingPlatform::teams:
        return QStringLiteral("teams");
    case MeetingPlatform::webex:
        return QStringLiteral("webex");
    case MeetingPlatform::hangouts:
        return QStringLiteral("hangouts");
    case MeetingPlatform::jitsi:
        return QStringLiteral("jitsi");
    case MeetingPlatform::ringCentral:
        return QStringLiteral("ringCentral");
    case MeetingPlatform::amazonChime:
        return QStringLiteral("amazonChime");
    case MeetingPlatform::goToMeeting:
        return QStringLiteral("goToMeeting");
    case MeetingPlatform::whereby:
        return QStringLiteral("whereby");
    case MeetingPlatform::skype:
        return QStringLiteral("skype");
    case MeetingPlatform::slack:
        return QStringLiteral("slack");
    case MeetingPlatform::discord:
        return QStringLiteral("discord");
    case MeetingPlatform::blueJeans:
        return QStringLiteral("blueJeans");
    case MeetingPlatform::zohoMeeting:
        return QStringLiteral("zohoMeeting");
    case MeetingPlatform::lifesize:
        return QStringLiteral("lifesize");
    case MeetingPlatform::livestorm:
        return QStringLiteral("livestorm");
    case MeetingPlatform::gather:
        return QStringLiteral("gather");
    case MeetingPlatform::around:
        return QStringLiteral("around");
    case MeetingPlatform::tuple:
        return QStringLiteral("tuple");
    case MeetingPlatform::streamYard:
        return QStringLiteral("streamYard");
    case MeetingPlatform::dialpad:
        return QStringLiteral("dialpad");
    case MeetingPlatform::vonage:
        return QStringLiteral("vonage");
    case MeetingPlatform::eightByEight:
        return QStringLiteral("eightByEight");
    case MeetingPlatform::livekit:
        return QStringLiteral("livekit");
    case MeetingPlatform::tencentMeeting:
        return QStringLiteral("tencentMeeting");
    case MeetingPlatform::lark:
        return QStringLiteral("lark");
    case MeetingPlatform::pumble:
        return QStringLiteral("pumble");
    case MeetingPlatform::riverside:
        return QStringLiteral("riverside");
    case MeetingPlatform::demio:
        return QStringLiteral("demio");
    case MeetingPlatform::faceTime:
        return QStringLiteral("faceTime");
    case MeetingPlatform::phone:
        return QStringLiteral("phone");
    case MeetingPlatform::unknown:
        return QStringLiteral("unknown");
    }
    // The switch has no default, so a compiler that checks enum switches can point out a case
    // added without a text.
    Q_UNREACHABLE();
    return {};
}

QString displayName(MeetingPlatform platform)
{
    return descriptor(platform).displayName;
}

// The reference stays valid after the call, because both the table and the fallback row are
// static.
const PlatformDescriptor& descriptor(MeetingPlatform platform)
{
    static const PlatformDescriptor other{MeetingPlatform::unknown, QStringLiteral("Other"), {}, {}, std::nullopt};
    // The table is in case order, one row per case before `unknown`.
    const QList<PlatformDescriptor>& table = MeetingPlatforms::descriptors();
    // `zoom` is 0 and takes the first row; `unknown` is 32, equal to the number of rows, so it
    // falls past the end to the "Other" row. A case inserted without a row in the same place would
    // shift the later platforms to the wrong rows.
    const auto position = static_cast<qsizetype>(platform);
    return position < table.size() ? table[position] : other;
}

std::optional<QString> assetName(MeetingPlatform platform)
{
    switch (platform) {
    case MeetingPlatform::zoom:
        return QStringLiteral("ZoomIcon");
    case MeetingPlatform::meet:
        return QStringLiteral("MeetIcon");
    case MeetingPlatform::teams:
        return QStringLiteral("TeamsIcon");
    case MeetingPlatform::webex:
        return QStringLiteral("WebexIcon");
    // Unlike in rawValue, a default fits here: a platform added later has no picture until it is
    // given a case.
    default:
        return std::nullopt;
    }
}

QList<OpenBehavior> availableOpenBehaviors(MeetingPlatform platform)
{
    QList<OpenBehavior> behaviors{OpenBehavior::defaultBrowser, OpenBehavior::chrome,  OpenBehavior::firefox,
                                  OpenBehavior::brave,          OpenBehavior::vivaldi, OpenBehavior::edge,
                                  OpenBehavior::opera,          OpenBehavior::safari};
    // Only the platform is looked at, not its row's bundle identifier, so Whereby, which has none,
    // still gets the native app choice: nine entries against eight for `unknown`.
    if (platform != MeetingPlatform::unknown)
        behaviors.prepend(OpenBehavior::nativeApp);
    return behaviors;
}

} // namespace vantory
