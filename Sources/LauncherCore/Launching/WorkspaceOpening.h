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
    // The user's own address (a bookmark, the custom new-meeting address) in a scheme that is
    // neither the web's nor a meeting platform's ("sip:", "callto:"): with the desktop's default
    // handler for its scheme. False when there is none or it could not be started; the workspace
    // then says so itself, as for a failed launch.
    virtual bool openOwnAddress(const Url& url) = 0;
};

} // namespace vantory
