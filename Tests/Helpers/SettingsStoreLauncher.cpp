// Makes the settings store on the file named, as a launch does, then saves one change made on the
// settings it found, and ends: a process of its own, so that a test can change the file system
// between the looks the store takes (MountAfterLook.c), or give it a file system of another kind
// (KillAtRename.c).
//
//   SettingsStoreLauncher <file> [--saves]
//
// Prints "unconfirmed <0|1>" after the store is made and "saved" or "not saved: <why>" after the
// save. With --saves it saves nothing at once: it prints "ready", then saves one change for each
// line read ("save <days ahead>"), printing "saved" or "not saved: <why>" after each, and
// "read again" whenever the store has taken up a record it found changed; "set <key>" sets another
// key of the file to true beside the store, as the reminders' state is written, printing "set" or
// "not set: <why>". It ends at the end of its input.

#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void save(vantory::SettingsStore& store, int daysAhead)
{
    vantory::VantorySettings changed = store.settings();
    changed.general.daysAhead = daysAhead;
    if (const std::optional<QString> error = store.save(changed))
        std::printf("not saved: %s\n", qPrintable(*error));
    else
        std::printf("saved\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const bool saves = argc == 3 && std::string(argv[2]) == "--saves";
    if (argc != 2 && !saves) {
        std::fprintf(stderr, "usage: %s <file> [--saves]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    vantory::KeyValueStore defaults(QString::fromLocal8Bit(argv[1]));
    vantory::SettingsStore store(defaults);
    std::printf("unconfirmed %d\n", store.loadFailedToDecode() ? 1 : 0);
    if (!saves) {
        save(store, 3);
        return 0;
    }
    QObject::connect(&store, &vantory::SettingsStore::storedSettingsReadAgain, [] {
        std::printf("read again\n");
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        // What the looks of the last save posted is taken in before the next one.
        QCoreApplication::processEvents();
        if (line.rfind("save ", 0) == 0) {
            save(store, std::stoi(line.substr(5)));
        } else if (line.rfind("set ", 0) == 0) {
            if (const std::optional<QString> error = defaults.set(QString::fromStdString(line.substr(4)), true))
                std::printf("not set: %s\n", qPrintable(*error));
            else
                std::printf("set\n");
            std::fflush(stdout);
        }
        QCoreApplication::processEvents();
    }
    return 0;
}
