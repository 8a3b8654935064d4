// Sets one key to true in the key-value file named, as the stores of the application write it,
// and ends: a process of its own, so that a test can cut its write off (KillAtRename.c).
//
//   KeyValueStoreWriter <file> <key>

#include "SharedCore/KeyValueStore.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file> <key>\n", argv[0]);
        return 2;
    }
    vantory::KeyValueStore store(QString::fromLocal8Bit(argv[1]));
    if (const std::optional<QString> error = store.set(QString::fromLocal8Bit(argv[2]), true)) {
        std::fprintf(stderr, "%s\n", qPrintable(*error));
        return 1;
    }
    return 0;
}
