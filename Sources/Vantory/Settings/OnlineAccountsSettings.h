#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantory {

// The desktop's online-accounts settings, where a Google account can be added to the system
// calendar. The views ask whether they can open them (to hide the button when they cannot) and
// open them; tests pass a fake, so nothing starts.
class OnlineAccountsSettings {
public:
    // A program found on PATH and its fixed arguments.
    struct Command {
        QString program;
        QStringList arguments;

        friend bool operator==(const Command&, const Command&) = default;
    };

    virtual ~OnlineAccountsSettings() = default;

    virtual bool isAvailable() const = 0;
    // Starts the settings; what happens next is not looked at.
    virtual void open() = 0;

    // GNOME's Settings ("gnome-control-center online-accounts") or KDE's System Settings
    // ("systemsettings kcm_kaccounts"), KDE's first on a KDE desktop; nothing when neither is
    // installed. `findProgram` gives a program's path on PATH, or an empty text.
    static std::optional<Command> command(const std::function<QString(const QString&)>& findProgram,
                                          const QString& currentDesktop);

    // The desktop's: programs looked up on PATH once, started detached without a shell.
    static OnlineAccountsSettings& system();
};

} // namespace vantory
