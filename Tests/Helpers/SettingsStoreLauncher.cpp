// Makes the settings store on the file named, as a launch does, then saves one change made on the
// settings it found, and ends: a process of its own, so that a test can change the file system
// between the looks the store takes (MountAfterLook.c).
//
//   SettingsStoreLauncher <file>
//
// Prints "unconfirmed <0|1>" after the store is made and "saved" or "not saved: <why>" after the
// save.

#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    vantory::KeyValueStore defaults(QString::fromLocal8Bit(argv[1]));
    vantory::SettingsStore store(defaults);
    std::printf("unconfirmed %d\n", store.loadFailedToDecode() ? 1 : 0);
    vantory::VantorySettings changed = store.settings();
    changed.general.daysAhead = 3;
    if (const std::optional<QString> error = store.save(changed))
        std::printf("not saved: %s\n", qPrintable(*error));
    else
        std::printf("saved\n");
    return 0;
}
