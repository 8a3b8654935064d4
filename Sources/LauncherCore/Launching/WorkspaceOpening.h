#pragma once

#include "SharedCore/Url.h"

#include <QString>

#include <optional>

namespace vantory {

// The one thing the launcher needs of the desktop: open a link, in a given application when one
// is named. The result says whether the open was started; an application launched in the
// background may still fail afterwards, and reports that itself.
class WorkspaceOpening {
public:
    virtual ~WorkspaceOpening() = default;

    virtual bool open(const Url& url, const std::optional<QString>& bundleIdentifier) = 0;
};

} // namespace vantory
