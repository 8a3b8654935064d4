#pragma once

#include "LauncherCore/Launching/WorkspaceOpening.h"
#include "SharedCore/Url.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vantory {

// Opens links on the desktop through four operations set once at creation (the system ones come
// from GioWorkspace::operations). A named application that is installed is launched in the
// background and `open` returns true at once; when that launch fails, the link goes to the
// default handler instead, and a beep says that this failed too. A missing application, or none
// named, means the default handler straight away. Through `open`, only links the join-link rules
// call openable ever reach the default handler; the user's own addresses of other schemes come
// through `openOwnAddress`, where a scheme that nothing handles is beeped at. Used on the GUI thread.
class WorkspaceOpener final : public WorkspaceOpening {
public:
    struct OpenFailure {
        // The error's domain, a space and its code in decimal, e.g. "g-io-error-quark 19".
        QString code;
        // The user cancelled the launch.
        bool isCancellation = false;
        friend bool operator==(const OpenFailure&, const OpenFailure&) = default;
    };

    struct Operations {
        // Bundle identifier → where the installed application is: its desktop-file id.
        std::function<std::optional<QString>(const QString& bundleIdentifier)> applicationURL;
        // Whether the system's default handler for the link was started.
        std::function<bool(const Url& url)> openWithDefaultApp;
        // Launches the application with the link; the task finishes on the GUI thread with the
        // failure, or nothing once the launch succeeded.
        std::function<QCoro::Task<std::optional<OpenFailure>>(const Url& url, const QString& application)>
            openWithApplication;
        std::function<void()> beep;
    };

    explicit WorkspaceOpener(Operations operations);

    bool open(const Url& url, const std::optional<QString>& bundleIdentifier) override;
    bool openOwnAddress(const Url& url) override;

private:
    // Shared with launches still in flight, which may outlive the opener.
    std::shared_ptr<const Operations> operations_;
};

} // namespace vantory
