/*
 * Maps each service to its raw text, its display name, its platform and the address that starts a
 * new meeting. Three services combine a fixed path with a host from the platform table, while the
 * custom one depends on text from the caller. A new service needs a case in each of the four
 * switches.
 */
#include "LauncherCore/Launching/CreateMeetingService.h"

#include "LauncherCore/Links/PlatformDescriptor.h"
#include "SharedCore/WhiteSpace.h"

namespace vantory {

namespace {

// The platform table's first host of each service, so the two never drift apart.
Url fixedAddress(MeetingPlatform platform, QStringView pathAndQuery)
{
    const QString text = QStringLiteral("https://") + descriptor(platform).domains.first() + pathAndQuery.toString();
    // Dereferenced unchecked, so the platform must have at least one domain and that domain must
    // form a parsable address.
    return *Url::parse(text);
}

} // namespace

QString rawValue(CreateMeetingService service)
{
    switch (service) {
    case CreateMeetingService::meet:
        return QStringLiteral("meet");
    case CreateMeetingService::zoom:
        return QStringLiteral("zoom");
    case CreateMeetingService::teams:
        return QStringLiteral("teams");
    case CreateMeetingService::custom:
        return QStringLiteral("custom");
    }
    // Reaching this point is undefined behaviour, so a number must be checked before it is cast to
    // the enum.
    Q_UNREACHABLE();
    return {};
}

QString displayName(CreateMeetingService service)
{
    switch (service) {
    case CreateMeetingService::meet:
        return QStringLiteral("Google Meet");
    case CreateMeetingService::zoom:
        return QStringLiteral("Zoom");
    case CreateMeetingService::teams:
        return QStringLiteral("Microsoft Teams");
    case CreateMeetingService::custom:
        return QStringLiteral("Custom URL");
    }
    Q_UNREACHABLE();
    return {};
}

MeetingPlatform platform(CreateMeetingService service)
{
    switch (service) {
    case CreateMeetingService::meet:
        return MeetingPlatform::meet;
    case CreateMeetingService::zoom:
        return MeetingPlatform::zoom;
    case CreateMeetingService::teams:
        return MeetingPlatform::teams;
    case CreateMeetingService::custom:
        // A custom address may lead to any host, so it is tied to no platform.
        return MeetingPlatform::unknown;
    }
    Q_UNREACHABLE();
    return MeetingPlatform::unknown;
}

std::optional<Url> url(CreateMeetingService service, QStringView customURL)
{
    switch (service) {
    case CreateMeetingService::meet:
        return fixedAddress(MeetingPlatform::meet, u"/new");
    case CreateMeetingService::zoom:
        return fixedAddress(MeetingPlatform::zoom, u"/start?confno=new");
    case CreateMeetingService::teams:
        return fixedAddress(MeetingPlatform::teams, u"/l/meeting/new");
    case CreateMeetingService::custom:
        // Only the custom service goes on past the switch; the others ignore the custom text.
        break;
    }
    const auto text = trimmedNonEmpty(customURL);
    if (!text)
        return std::nullopt;
    auto parsed = Url::parse(*text);
    // The scheme must be written out, since none is added: "example.com/room" gives nothing.
    if (!parsed || parsed->scheme().isEmpty())
        return std::nullopt;
    return parsed;
}

} // namespace vantory
