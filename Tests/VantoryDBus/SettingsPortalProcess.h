#pragma once

#include <QProcess>

#include <optional>

namespace vantory::test {

// The settings portal stand-in (Helpers/SettingsPortalStandIn) run as a process of its own: the
// application under test then meets the portal's D-Bus types only through its own code.
class SettingsPortalProcess {
public:
    // Starts it and waits until it owns the portal's name; `colorScheme` none: Read finds nothing.
    explicit SettingsPortalProcess(std::optional<uint> colorScheme);
    ~SettingsPortalProcess();

    bool isRegistered() const { return registered_; }
    // Announces a colour scheme as the portal does, and returns once it has been sent.
    bool change(uint colorScheme);
    // Announces a setting of another namespace.
    bool changeOther();

private:
    bool command(const QByteArray& line);
    bool readLine(const QByteArray& expected);

    QProcess process_;
    bool registered_ = false;
};

} // namespace vantory::test
