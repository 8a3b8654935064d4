#pragma once

#include "SharedCore/EnumText.h"

#include <QString>

#include <array>
#include <optional>

namespace vantory {

// Where a meeting link opens: the default browser, the platform's own app, or a named browser.
enum class OpenBehavior {
    defaultBrowser,
    nativeApp,
    chrome,
    safari,
    firefox,
    edge,
    brave,
    vivaldi,
    opera,
};

template <> struct EnumCases<OpenBehavior> {
    static constexpr std::array values{
        OpenBehavior::defaultBrowser, OpenBehavior::nativeApp, OpenBehavior::chrome,
        OpenBehavior::safari,         OpenBehavior::firefox,   OpenBehavior::edge,
        OpenBehavior::brave,          OpenBehavior::vivaldi,   OpenBehavior::opera,
    };
};

QString rawValue(OpenBehavior behavior);
QString displayName(OpenBehavior behavior);
// The browser's application identifier, for the named browsers only.
std::optional<QString> browserBundleIdentifier(OpenBehavior behavior);

} // namespace vantory
