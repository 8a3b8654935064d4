#pragma once

#include "Platform/Gio/WorkspaceOpener.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

namespace vantory::GioWorkspace {

// The desktop's operations for WorkspaceOpener, through GIO. The beep is the caller's: this
// library has no window system (the application passes its own).
WorkspaceOpener::Operations operations(std::function<void()> beep);

// The installed desktop-file id for a bundle identifier: the first of DesktopFileIds that GIO
// knows, else, for a platform's own app, the default handler of the platform's first scheme.
std::optional<QString> findApplication(const QString& bundleIdentifier);
// Whether findApplication finds the application: false only when every application folder GIO
// reads (XDG data folders' "applications") is absent or could be read, nothing when one could not,
// since an application installed there would then go unseen.
std::optional<bool> isInstalled(const QString& bundleIdentifier);
// Whether every application folder GIO reads is absent or can be listed.
bool applicationFoldersReadable();
// Starts the default handler for the URI; false when there is none or it could not be started.
bool launchDefault(const QString& uri);
// Launches the application with the URI as one argument. Finishes on the GUI thread (GIO calls
// back in the default main context, which Qt's event dispatcher runs).
QCoro::Task<std::optional<WorkspaceOpener::OpenFailure>> launch(const QString& uri, const QString& desktopFileId);

} // namespace vantory::GioWorkspace
