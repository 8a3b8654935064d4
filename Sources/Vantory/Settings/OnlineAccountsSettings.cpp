/*
 * Picks the desktop's settings program once and starts it on request. The choice is a static
 * function that takes the lookup and the desktop name as arguments, so it depends on neither PATH
 * nor the environment; the system implementation passes in the real ones.
 */
#include "Vantory/Settings/OnlineAccountsSettings.h"

#include <QProcess>
#include <QStandardPaths>

namespace vantory {

namespace {

class SystemOnlineAccountsSettings final : public OnlineAccountsSettings {
public:
    SystemOnlineAccountsSettings()
        : command_(command([](const QString& program) { return QStandardPaths::findExecutable(program); },
                           qEnvironmentVariable("XDG_CURRENT_DESKTOP")))
    {
    }

    bool isAvailable() const override { return command_.has_value(); }
    void open() override
    {
        if (command_)
            QProcess::startDetached(command_->program, command_->arguments);
    }

private:
    std::optional<Command> command_;
};

} // namespace

std::optional<OnlineAccountsSettings::Command> OnlineAccountsSettings::command(
    const std::function<QString(const QString&)>& findProgram, const QString& currentDesktop)
{
    const Command gnome{QStringLiteral("gnome-control-center"), {QStringLiteral("online-accounts")}};
    const Command kde{QStringLiteral("systemsettings"), {QStringLiteral("kcm_kaccounts")}};
    // The variable is a colon-separated list, so a whole entry must match: "ubuntu:GNOME" tries
    // GNOME's program first, "KDE" tries KDE's.
    const bool onKDE = currentDesktop.split(u':').contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
    for (const Command& candidate : onKDE ? QList<Command>{kde, gnome} : QList<Command>{gnome, kde}) {
        const QString path = findProgram(candidate.program);
        if (!path.isEmpty())
            return Command{path, candidate.arguments};
    }
    return std::nullopt;
}

OnlineAccountsSettings& OnlineAccountsSettings::system()
{
    // Built on the first call, so a program installed later is not noticed while this process
    // runs.
    static SystemOnlineAccountsSettings settings;
    return settings;
}

} // namespace vantory
