/*
 * Lists the status menu's entries in display order, each command with its identifier, its label
 * and the action it runs.
 */
#include "Vantory/MenuBar/StatusMenu.h"

namespace vantory {

QList<StatusMenuEntry> statusMenuEntries(const StatusMenuActions& actions)
{
    QList<StatusMenuEntry> entries{
        StatusMenuEntry::command(QStringLiteral("open"), QStringLiteral("Open Vantory"), actions.openMeetingList),
        StatusMenuEntry::command(QStringLiteral("refresh"), QStringLiteral("Refresh"), actions.refresh),
        StatusMenuEntry::separator(QStringLiteral("separator-1")),
        StatusMenuEntry::command(QStringLiteral("settings"), QStringLiteral("Settings…"), actions.showSettings),
        StatusMenuEntry::command(QStringLiteral("about"), QStringLiteral("About Vantory"), actions.showAbout),
    };
    // An empty std::function tests false. Without an update action the list has seven entries, and
    // "About Vantory" stands right above the second separator; with one it has eight.
    if (actions.checkForUpdates)
        entries.append(StatusMenuEntry::command(QStringLiteral("updates"), QStringLiteral("Check for Updates…"),
                                                actions.checkForUpdates));
    // Appended after the optional entry, so that Quit stays last in both cases.
    entries.append(StatusMenuEntry::separator(QStringLiteral("separator-2")));
    entries.append(StatusMenuEntry::command(QStringLiteral("quit"), QStringLiteral("Quit Vantory"), actions.quit));
    return entries;
}

} // namespace vantory
