#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vantory {

// Watches the session bus from a thread of its own, over a connection of its own, so that its end is
// seen whatever the GUI thread is doing: a call Qt sends on a bus that then goes away is never
// answered, and a blocking one holds the GUI thread for good. When the bus is gone (its daemon
// ended, or it cannot be reached at all) `lost` runs once; when the watch still runs `patience`
// after that (the application could not finish quitting), `overdue` runs once. Both run on the
// watch's thread; neither runs once the destructor has returned. From the first watch on, for the
// rest of the process, no GIO connection ends the process with SIGTERM when its bus goes (GIO's
// exit-on-close, which its shared connections have, those of the calendar store and the keyring):
// that end is the watch's to answer, with its line and an orderly quit.
class SessionBusWatch {
public:
    struct Handlers {
        std::function<void()> lost;
        std::function<void()> overdue;
    };

    // The address of the session's bus: DBUS_SESSION_BUS_ADDRESS, else the user bus socket in
    // XDG_RUNTIME_DIR, as D-Bus libraries look for it. Nothing when the session names no bus: there
    // is then nothing to lose, and nothing is started to make one.
    static std::optional<QByteArray> sessionAddress();

    SessionBusWatch(QByteArray address, std::chrono::milliseconds patience, Handlers handlers);
    ~SessionBusWatch();
    SessionBusWatch(const SessionBusWatch&) = delete;
    SessionBusWatch& operator=(const SessionBusWatch&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace vantory
