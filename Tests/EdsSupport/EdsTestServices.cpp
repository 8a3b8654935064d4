/*
 * Finds, starts and stops the processes behind the store's names on the session bus. running turns
 * a name prefix into a snapshot of connections and process ids; stop signals the processes in that
 * snapshot and polls the bus until their connections are gone. Outside a private session running
 * returns nothing and stop fails, while program merely reads service files and works anywhere.
 */
#include "EdsSupport/EdsTestServices.h"

#include "EdsSupport/EdsTestCalendar.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>

#include <csignal>

namespace vantory::test {

QHash<QString, uint> EdsTestServices::running(const QString& namePrefix, bool start)
{
    // Keyed by the connection's unique name, so several well-known names held by one connection
    // become one entry.
    QHash<QString, uint> found;
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus || !EdsTestCalendar::isPrivateSession())
        return found;
    if (start) {
        const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
        for (const QString& name : activatable.value())
            if (name.startsWith(namePrefix))
                bus->startService(name);
    }
    // Read after the starts above, so that services just started are included.
    const QDBusReply<QStringList> names = bus->registeredServiceNames();
    for (const QString& name : names.value()) {
        if (!name.startsWith(namePrefix))
            continue;
        const QDBusReply<QString> owner = bus->serviceOwner(name);
        const QDBusReply<uint> pid = bus->servicePid(name);
        // A service can leave the bus between the listing and these two questions; it is then
        // skipped.
        if (!owner.isValid() || !pid.isValid())
            continue;
        // Only processes of the store's own programs: a name of the store owned by anything else is
        // not a service the bus started.
        QFile command(QStringLiteral("/proc/%1/comm").arg(pid.value()));
        // The kernel cuts this name to 15 characters: evolution-calendar-factory reads as
        // "evolution-calen". The prefix compared here is short enough to survive the cut.
        if (command.open(QIODevice::ReadOnly) && command.readAll().startsWith("evolution-"))
            found.insert(owner.value(), pid.value());
    }
    return found;
}

QStringList EdsTestServices::program(const QString& busName)
{
    // Where the session bus looks for service files, by the XDG base directories.
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // Directories are tried in their given order, and the first matching file with an Exec line
    // wins. "Exec=/usr/libexec/tool --flag" gives the two entries "/usr/libexec/tool" and
    // "--flag".
    for (const QString& dir : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        QFile service(QStringLiteral("%1/dbus-1/services/%2.service").arg(dir, busName));
        if (!service.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : service.readAll().split('\n')) {
            if (line.startsWith("Exec="))
                return QString::fromUtf8(line.mid(5)).split(u' ', Qt::SkipEmptyParts);
        }
    }
    return {};
}

bool EdsTestServices::stop(int limitMSecs, QString* error, const QString& namePrefix, int signal)
{
    if (!EdsTestCalendar::isPrivateSession()) {
        *error = QStringLiteral("not inside a throw-away session");
        return false;
    }
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus) {
        *error = QStringLiteral("no session bus");
        return false;
    }
    // Taken once: a service that starts again during the wait has a new unique name and does not
    // hold up the end. With nothing running, the wait below is over at once.
    const QHash<QString, uint> services = running(namePrefix);
    // Each is signalled only while its connection is on the bus: a process that has left it may
    // have ended, and its number may be another's by now.
    const auto stillThere = [&] {
        QStringList left;
        for (auto it = services.cbegin(); it != services.cend(); ++it)
            if (bus->isServiceRegistered(it.key()).value())
                left.append(QStringLiteral("%1 (process %2)").arg(it.key()).arg(it.value()));
        return left;
    };
    const auto signalAll = [&](int signal) {
        for (auto it = services.cbegin(); it != services.cend(); ++it)
            if (bus->isServiceRegistered(it.key()).value())
                ::kill(pid_t(it.value()), signal);
    };
    signalAll(signal);
    QElapsedTimer waited;
    waited.start();
    bool killed = false;
    while (!stillThere().isEmpty()) {
        // With a limit of 10000 ms, SIGKILL goes out once after 5000 ms, and the wait fails after
        // 10000 ms.
        if (!killed && waited.elapsed() > limitMSecs / 2) {
            signalAll(SIGKILL);
            killed = true;
        }
        if (waited.elapsed() > limitMSecs) {
            *error = QStringLiteral("still on the bus after %1 ms: %2").arg(limitMSecs).arg(stillThere().join(u", "));
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

} // namespace vantory::test
