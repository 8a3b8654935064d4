#pragma once

#include <QDBusConnection>
#include <QObject>

namespace vantory {

// Signals when the computer has woken from sleep: the login manager's PrepareForSleep(false) on the
// system bus, accepted only from the bus name's owner. Without a system bus or a login manager it
// stays silent. GUI thread.
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.login1";
    static constexpr const char* path = "/org/freedesktop/login1";
    static constexpr const char* interface = "org.freedesktop.login1.Manager";

    explicit SleepWatcher(QDBusConnection bus, QObject* parent = nullptr);

    // Whether the signal is subscribed to (a bus was there).
    bool isActive() const { return active_; }

Q_SIGNALS:
    void didWake();

private Q_SLOTS:
    void prepareForSleep(bool start);

private:
    bool active_ = false;
};

} // namespace vantory
