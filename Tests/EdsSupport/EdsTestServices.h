#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <csignal>

namespace vantory::test {

// The calendar store's services on the current session bus: the source registry, the calendar and
// address-book factories and the user prompter, each started by the bus on demand. Use it only
// inside a throw-away session (see `EdsTestCalendar::isPrivateSession`).
class EdsTestServices {
public:
    // Stops those of them that run whose bus names start with `namePrefix` (all by default) with
    // `signal` (SIGKILL for one still there after half of `limitMSecs`), and waits until each has
    // left the bus: the next client that asks for the store starts it afresh, as at a session's
    // first use. False, with a reason, when one is still on the bus after `limitMSecs`.
    static bool stop(int limitMSecs, QString* error,
                     const QString& namePrefix = QStringLiteral("org.gnome.evolution.dataserver."),
                     int signal = SIGTERM);

    // The processes of the services whose bus names start with `namePrefix` (the store's own
    // names: "org.gnome.evolution.dataserver."), by their connections' unique names. A service the
    // bus can start but that does not run yet is started first when `start` is set.
    static QHash<QString, uint> running(const QString& namePrefix, bool start = false);

    // The program the bus starts for `busName`, with its arguments, as its service file says; empty
    // when no service file names it.
    static QStringList program(const QString& busName);
};

} // namespace vantory::test
