/*
 * Reduces each pair to one 64-bit hash and looks it up in a single process-wide set behind a
 * mutex. Hashing happens before the lock is taken, which keeps the locked part short.
 */
#include "LauncherCore/CalendarLinks/ICSLogOnce.h"

#include <QByteArray>
#include <QMutex>

#include <unordered_set>

namespace vantory::ICSLogOnce {

namespace {

struct SeenSet {
    QMutex mutex;
    std::unordered_set<quint64> hashes;
};

SeenSet& seen()
{
    static SeenSet set;
    return set;
}

constexpr quint64 fnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr quint64 fnvPrime = 0x100000001b3ULL;

quint64 fnv1a(quint64 hash, const QByteArray& bytes)
{
    for (const char byte : bytes) {
        hash ^= quint8(byte);
        hash *= fnvPrime;
    }
    return hash;
}

} // namespace

quint64 hash(QStringView key, QStringView message)
{
    quint64 value = fnv1a(fnvOffsetBasis, key.toUtf8());
    // Without this separator, ("ab", "c") and ("a", "bc") would give the same hash.
    value *= fnvPrime; // the zero byte between the texts: XOR with 0 changes nothing
    return fnv1a(value, message.toUtf8());
}

bool first(QStringView key, QStringView message)
{
    const quint64 value = hash(key, message);
    SeenSet& set = seen();
    QMutexLocker lock(&set.mutex);
    if (set.hashes.contains(value))
        return false;
    // Reached only by new pairs, so a repeat never empties a full set. The 1025th distinct pair
    // clears 1024 hashes and leaves just its own.
    if (qsizetype(set.hashes.size()) >= capacity)
        set.hashes.clear();
    set.hashes.insert(value);
    return true;
}

void resetForTesting()
{
    SeenSet& set = seen();
    QMutexLocker lock(&set.mutex);
    set.hashes.clear();
}

} // namespace vantory::ICSLogOnce
