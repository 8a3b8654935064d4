#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSWarningPass.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMutex>

#include <deque>
#include <unordered_set>

namespace vantory::ICSLogOnce {

namespace {

struct SeenSet {
    QMutex mutex;
    std::unordered_set<quint64> hashes;
    // The same hashes, oldest first.
    std::deque<quint64> order;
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
    value *= fnvPrime; // the zero byte between the texts: XOR with 0 changes nothing
    return fnv1a(value, message.toUtf8());
}

bool first(QStringView key, QStringView message)
{
    const quint64 value = hash(key, message);
    SeenSet& set = seen();
    QMutexLocker lock(&set.mutex);
    // The pass's budget is this thread's own: asking it under the lock takes no other lock.
    if (set.hashes.contains(value) || !ICSWarningPass::admits(value))
        return false;
    // Forgetting only the oldest keeps a feed's recent warnings quiet on its next reading.
    while (qsizetype(set.hashes.size()) >= capacity) {
        set.hashes.erase(set.order.front());
        set.order.pop_front();
    }
    set.hashes.insert(value);
    set.order.push_back(value);
    return true;
}

void resetForTesting()
{
    SeenSet& set = seen();
    QMutexLocker lock(&set.mutex);
    set.hashes.clear();
    set.order.clear();
}

const FileLogger& log()
{
    static const FileLogger logger(LogCategory::calendarLinks);
    return logger;
}

void logOnce(QStringView uid, QStringView tag, const std::function<QString()>& message)
{
    if (first(tag, uid))
        log().info(message);
}

QString redactedUID(QStringView uid)
{
    const QByteArray digest = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.first(4).toHex());
}

QString uidWarning(QStringView uid, QStringView rest)
{
    return QStringLiteral("UID #") + redactedUID(uid) + rest.toString();
}

} // namespace vantory::ICSLogOnce
