#pragma once

#include <QByteArray>
#include <QProcess>

namespace vantory::test {

// A session bus of the test's own that the test can end as a session's bus ends: its daemon stops,
// and every connection to it closes. No service starts on demand there, unless the bus is made with
// the desktop's services (the calendar store, ...), which then run with the test's environment.
class OwnSessionBus {
public:
    enum class Services { none, onDemand };

    explicit OwnSessionBus(Services services = Services::none);
    ~OwnSessionBus();
    OwnSessionBus(const OwnSessionBus&) = delete;
    OwnSessionBus& operator=(const OwnSessionBus&) = delete;

    // Empty when the daemon did not start.
    const QByteArray& address() const { return address_; }
    // Holds the daemon still: it takes calls into its socket and answers none.
    void freeze();
    // Stops the daemon, held still or not, and waits until it has ended.
    void end();

private:
    QProcess daemon_;
    QByteArray address_;
};

} // namespace vantory::test
