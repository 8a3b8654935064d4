#pragma once

#include <QString>

namespace vantory::test {

// GIO's connection to the session bus: the one the calendar store's clients share, and the test's
// own calendars (`EdsTestCalendar`) too.
class EdsClientBus {
public:
    // Keeps the process running when that bus ends, as the application's session bus watch does
    // (GIO would end it with SIGTERM). False when there is no connection.
    static bool outlivesBus();
    // Whether the connection is closed, its bus gone; true when there is no connection at all.
    static bool isClosed();
    // Pings `busName` on that connection and waits for the answer (or the refusal). The bus handles
    // one connection's messages in order: once this returns, whatever the connection sent before,
    // from any thread, has passed the bus. False when nothing answered.
    static bool roundTrip(const QString& busName);
};

} // namespace vantory::test
