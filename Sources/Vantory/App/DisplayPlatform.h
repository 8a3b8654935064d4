#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vantory {

// The Qt platform the widgets start on, chosen before the application object is made. Popovers,
// panels and reminder cards place themselves, which X11 allows and Wayland does not, so Vantory
// asks for xcb (X11, or XWayland in a Wayland session) unless the user named a platform. Without
// a usable X display it ends with one line instead of Qt's abort.
namespace DisplayPlatform {

struct Environment {
    // The platform the user named: Qt's -platform argument, else QT_QPA_PLATFORM; empty for none.
    QString requestedPlatform;
    // DISPLAY: the X display, which XWayland sets in a Wayland session.
    QString display;

    friend bool operator==(const Environment&, const Environment&) = default;
};

struct Choice {
    // The platform to ask Qt for; empty when the user's own choice stands.
    QString platform;
    // When not empty, the one line to print before ending with status 1 instead of starting.
    QString error;

    friend bool operator==(const Choice&, const Choice&) = default;
};

// The process's environment, with the arguments the application object will be given.
Environment current(const QStringList& arguments);
// The platform named by a -platform (or --platform) argument, else QT_QPA_PLATFORM's value.
QString requestedPlatform(const QStringList& arguments, const QString& qpaPlatformVariable);
Choice choose(const Environment& environment, const std::function<bool(const QString& display)>& isReachable);

} // namespace DisplayPlatform

} // namespace vantory
