#pragma once

#include "LauncherCore/Launching/WorkspaceOpening.h"
#include "LauncherCore/Links/MeetingPlatform.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "SharedCore/OpenBehavior.h"
#include "SharedCore/Url.h"
#include "SharedCore/Uuid.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vantory {

// Opens join links: in the platform's own application (web links of the platforms that have a
// deep-link form are converted to it first), in a named browser, or with the system's default
// handler. Used on the GUI thread; keeps nothing between opens.
class MeetingLauncher {
public:
    // `workspace` must outlive the launcher.
    explicit MeetingLauncher(WorkspaceOpening& workspace) : workspace_(workspace) { }

    // False at once when the meeting has no link.
    bool open(const Meeting& meeting, OpenBehavior behavior);
    // Whether the open was started; callers count true as a join.
    bool open(const Url& url, MeetingPlatform platform, OpenBehavior behavior);
    // The user's own address (a bookmark, the custom new-meeting address): a link of the web or of
    // a meeting platform opens as `open` opens it; one of any other scheme goes to the desktop's
    // handler for that scheme. Links from calendars, feeds or the clipboard never take this way.
    // False for an address without a scheme.
    bool openOwnAddress(const Url& url, MeetingPlatform platform, OpenBehavior behavior);

    // The conversions give nothing when a link is not converted.
    // "zoommtg://<zoom host>/join?confno=<number>[&pwd=…]" for a join or meeting page whose
    // meeting number is all digits.
    static std::optional<Url> convertToZoomMTG(const Url& url);
    // "msteams:/l/meetup-join/…?…&anon=…&deeplinkId=<lower-case id>&launchAgent=…" for a work or
    // cloud meeting link, or its launcher page; an "msteams" link as it is.
    static std::optional<Url> convertToTeamsDeepLink(const Url& url, const Uuid& deeplinkId);
    // The web link under the platform's first scheme, or the link itself when it already has one of
    // the platform's schemes.
    static std::optional<Url> convertToNativeScheme(const Url& url, MeetingPlatform platform);

private:
    static std::optional<QString> bundleIdentifier(MeetingPlatform platform, const Url& url, OpenBehavior behavior);
    static std::optional<Url> teamsLauncherDeepLink(const Url& url, const Uuid& deeplinkId);
    static QString launcherPath(QStringView encodedPath);
    static std::optional<QString> firstValue(QStringView name, QStringView query);
    static QString addingOrReplacing(QStringView name, QStringView value, QStringView query);

    WorkspaceOpening& workspace_;
};

} // namespace vantory
