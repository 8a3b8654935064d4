/*
 * Turns starting at login on or off by writing or deleting the autostart entry, and reads that
 * file back to report the state. Nothing is cached, so perform makes the change first and then
 * asks status what is on disk. Inside, an empty optional from either change means success, and a
 * text is the reason it failed.
 */
#include "SettingsCore/Preferences/LaunchAtLoginManager.h"

#include "SettingsCore/Preferences/AutostartEntry.h"
#include "SharedCore/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantory::LaunchAtLoginManager {

namespace {

std::optional<QString> registerItem(const std::optional<QString>& programPath)
{
    if (!programPath)
        return QStringLiteral("Vantory's program file could not be found.");
    const QString path = AutostartEntry::filePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder %1 could not be created.").arg(folder);
    // Readable by the session that starts it, like any desktop entry.
    return AtomicFile::write(path, AutostartEntry::text(*programPath).toUtf8(), 0644);
}

std::optional<QString> unregisterItem()
{
    QFile file(AutostartEntry::filePath());
    // An entry already absent counts as success, so unregistering twice reports no failure.
    if (!file.exists() || file.remove())
        return std::nullopt;
    return file.errorString();
}

} // namespace

std::optional<QString> currentProgramPath()
{
    const QString path = QCoreApplication::applicationFilePath();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isExecutable())
        return std::nullopt;
    return info.canonicalFilePath();
}

LaunchAtLoginStatus status(const std::optional<QString>& programPath)
{
    QFile file(AutostartEntry::filePath());
    std::optional<QString> text;
    // A file that cannot be opened leaves the text unset, which is treated the same as no entry.
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    return launchAtLoginStatus(text, programPath.has_value());
}

Outcome perform(LaunchAtLoginAction action, const std::optional<QString>& programPath)
{
    // Kept as a separate statement so that the change is finished before status reads the file.
    const std::optional<QString> failure =
        action == LaunchAtLoginAction::registerItem ? registerItem(programPath) : unregisterItem();
    return {status(programPath), failure};
}

} // namespace vantory::LaunchAtLoginManager
