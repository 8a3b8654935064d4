#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace vantory::test {

// A session bus of the test's own, that the test can end as a session's bus ends: its daemon stops,
// and every connection to it closes. By default no service starts on it on demand.
class OwnSessionBus {
public:
    enum class Services {
        none,
        // The calendar store starts on demand, as on a desktop (its registry, calendar and
        // address-book factories, the user prompter), and a keyring daemon of the bus's own runs, its
        // login keyring made and unlocked. They keep their data, and the bus its configuration, in a
        // folder of the bus's own, never in the test's home.
        calendarStoreAndKeyring,
    };

    explicit OwnSessionBus(Services services = Services::none);
    ~OwnSessionBus();
    OwnSessionBus(const OwnSessionBus&) = delete;
    OwnSessionBus& operator=(const OwnSessionBus&) = delete;

    // Empty when the daemon, or a service asked for, did not start.
    const QByteArray& address() const { return address_; }
    // The daemon's process; 0 once it has ended.
    qint64 daemonProcessId() const { return daemon_.processId(); }
    // Holds the daemon still: it takes calls into its socket and answers none.
    void freeze();
    // Stops the daemon with SIGTERM, held still or not, and waits until it has ended. One held still
    // first answers the calls it queued meanwhile as it goes.
    void end();
    // Kills the daemon (SIGKILL), held still or not, and waits until it has ended: it answers nothing
    // more, not even the calls it queued, as when a session's bus is killed at a logout.
    void kill();

private:
    void endWith(int signal);
    void awaitTheServicesEnd();
    bool startKeyring(QProcessEnvironment environment, const QByteArray& address);

    QProcess daemon_;
    QByteArray address_;
    // Configuration, service files and the services' home; only with services.
    std::unique_ptr<QTemporaryDir> folder_;
    QProcess keyring_;
};

} // namespace vantory::test
