#pragma once

#include "LauncherCore/Links/MeetingPlatform.h"
#include "SharedCore/EnumText.h"
#include "SharedCore/Url.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace vantory {

// The services that can start a new meeting. The raw text (the case name, also the id) is what
// the settings and the platform-usage record store.
enum class CreateMeetingService { meet, zoom, teams, custom };

template <> struct EnumCases<CreateMeetingService> {
    static constexpr std::array values{CreateMeetingService::meet, CreateMeetingService::zoom,
                                       CreateMeetingService::teams, CreateMeetingService::custom};
};

QString rawValue(CreateMeetingService service);
QString displayName(CreateMeetingService service);
// `unknown` for `custom`, so its address opens unconverted.
MeetingPlatform platform(CreateMeetingService service);

// The address that starts a new meeting: a fixed one for the three platforms; for `custom` the
// user's text, trimmed, when it parses as a URL with a scheme (any scheme), else nothing.
std::optional<Url> url(CreateMeetingService service, QStringView customURL);

inline size_t qHash(CreateMeetingService service, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(service), seed);
}

} // namespace vantory
