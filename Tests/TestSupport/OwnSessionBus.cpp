/*
 * Runs a private dbus-daemon, on request with service files, a keyring daemon and a home folder of
 * its own, and takes them down again. The constructor prepares the folder, starts the daemon,
 * reads the address it prints and sets address_ last, so an early return leaves it empty. end(),
 * kill() and the destructor share endWith(), which waits for the daemon, then the keyring, then
 * whatever still lives at the private home. The order matters: the services leave once the bus is
 * gone, and the folder may go only after them.
 */
#include "TestSupport/OwnSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <csignal>

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>
// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace vantory::test {

namespace {

// Milliseconds for a single wait, not for a whole start or stop, which can go through several.
constexpr int patience = 60'000;

// The calendar store's service files, as the desktop's own bus finds them.
QStringList calendarStoreServiceFiles()
{
    QStringList found;
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QDir services(data + QStringLiteral("/dbus-1/services"));
        for (const QString& name :
             services.entryList({QStringLiteral("org.gnome.evolution.dataserver.*.service")}, QDir::Files))
            found.append(services.filePath(name));
    }
    return found;
}

QString configuration(const QString& serviceFolder)
{
    // The one servicedir limits on-demand starts to the files copied there. The path is escaped
    // because it lands inside XML.
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>unix:tmpdir=/tmp</listen>\n"
                          "  <auth>EXTERNAL</auth>\n"
                          "  <servicedir>%1</servicedir>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          "    <allow eavesdrop=\"true\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(serviceFolder.toHtmlEscaped());
}

// Whether the process's environment names `home` as its home: so does every process the bus started,
// with the environment the bus gave it, and those they started in turn.
bool livesAt(int pid, const QString& home)
{
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    // Entries in environ are separated by NUL bytes. With one on both sides the match covers a
    // whole entry, so a home of /tmp/a does not match HOME=/tmp/ab. A file that cannot be opened,
    // as when the process has gone, counts as no match.
    const QByteArray start(1, '\0');
    return environment.open(QIODevice::ReadOnly)
           && (start + environment.readAll()).contains(start + "HOME=" + QFile::encodeName(home) + '\0');
}

QList<int> processesLivingAt(const QString& home)
{
    QList<int> found;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = name.toInt(&number);
        // Names such as "self" are no numbers and drop out; the test's own process is never
        // listed, so it cannot come to be waited for or killed.
        if (number && pid != ::getpid() && livesAt(pid, home))
            found.append(pid);
    }
    return found;
}

} // namespace

OwnSessionBus::OwnSessionBus(Services services)
{
    QString config = QStringLiteral(VANTORY_SESSION_WITHOUT_SERVICES_CONFIG);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (services == Services::calendarStoreAndKeyring) {
        folder_ = std::make_unique<QTemporaryDir>();
        // This return and those below leave the daemon unstarted and address_ empty, which is how
        // a caller learns of the failure.
        if (!folder_->isValid())
            return;
        const QDir root(folder_->path());
        for (const char* folder : {"services", "home/config", "home/data", "home/cache", "runtime"})
            root.mkpath(QString::fromLatin1(folder));
        // A runtime directory has to be accessible to its owner alone.
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QStringList serviceFiles = calendarStoreServiceFiles();
        if (serviceFiles.isEmpty())
            return;
        // QFile::copy does not overwrite, so of two files with the same name the one from the
        // earlier data folder stays.
        for (const QString& file : serviceFiles)
            QFile::copy(file, root.filePath(QStringLiteral("services/") + QFileInfo(file).fileName()));
        config = root.filePath(QStringLiteral("bus.conf"));
        QFile written(config);
        if (!written.open(QIODevice::WriteOnly)
            || written.write(configuration(root.filePath(QStringLiteral("services"))).toUtf8()) < 0)
            return;
        // Closing flushes the buffered text, which the daemon must find on disk when it starts.
        written.close();
        // HOME keeps the services' data apart and also marks their processes:
        // awaitTheServicesEnd() looks for this same path in their environments, so the two must
        // stay alike.
        environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("home/config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("home/data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("home/cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    }
    daemon_.setProcessEnvironment(environment);
    // With --nofork the daemon stays the child process itself, so processId() is the process that
    // the signals must reach.
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(patience))
        return;
    // Waits for a whole line; if the daemon exits or stays silent instead, the address read below
    // is empty.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(patience)) { }
    const QByteArray address = daemon_.readLine().trimmed();
    if (services == Services::none || startKeyring(environment, address))
        address_ = address;
}

OwnSessionBus::~OwnSessionBus()
{
    end();
}

bool OwnSessionBus::startKeyring(QProcessEnvironment environment, const QByteArray& address)
{
    // The environment is a copy, so the bus address set here reaches the keyring daemon alone.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
    keyring_.setProcessEnvironment(environment);
    // The password on its input makes and unlocks the login keyring.
    keyring_.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
    if (!keyring_.waitForStarted(patience))
        return false;
    // Written out here: nothing else runs an event loop that would.
    keyring_.write("vantory-test-password");
    keyring_.waitForBytesWritten(patience);
    // The end of input tells the keyring daemon that the password is complete.
    keyring_.closeWriteChannel();
    // Qt keeps connections by name for the whole process, so each bus needs a name of its own.
    const QString name = QStringLiteral("own-session-bus-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ready = false;
    {
        // The inner block ends this object's life before disconnectFromBus(), as the connection
        // closes only when no QDBusConnection still refers to it.
        const QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLatin1(address), name);
        QElapsedTimer waited;
        waited.start();
        // The keyring is ready once its name is on the bus; a lost connection or an exited keyring
        // ends the wait early.
        while (bus.isConnected() && keyring_.state() == QProcess::Running && waited.elapsed() < patience) {
            if ((ready = bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value()))
                break;
            QThread::msleep(20);
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return ready;
}

void OwnSessionBus::freeze()
{
    // Without a running process processId() is 0, and kill() with 0 would signal the test's own
    // process group.
    if (daemon_.state() == QProcess::Running)
        ::kill(pid_t(daemon_.processId()), SIGSTOP);
}

void OwnSessionBus::end()
{
    endWith(SIGTERM);
}

void OwnSessionBus::kill()
{
    endWith(SIGKILL);
}

// SIGCONT follows the signal because a stopped process keeps SIGTERM pending until it continues;
// without it a frozen daemon would use up the wait below.
void OwnSessionBus::endWith(int signal)
{
    // A second call does nothing, so the destructor may follow an explicit end() or kill().
    if (daemon_.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(daemon_.processId()), signal);
    ::kill(pid_t(daemon_.processId()), SIGCONT);
    daemon_.waitForFinished(patience);
    // The keyring daemon gets time to leave by itself now that its bus has gone, and is killed
    // only if it stays.
    if (keyring_.state() != QProcess::NotRunning && !keyring_.waitForFinished(patience)) {
        keyring_.kill();
        keyring_.waitForFinished(patience);
    }
    if (folder_)
        awaitTheServicesEnd();
}

void OwnSessionBus::awaitTheServicesEnd()
{
    // Each goes by itself once its bus has gone, and must have gone before the folder it writes in is
    // removed; looked for again until none is left, for one may have started another meanwhile.
    const QString home = folder_->filePath(QStringLiteral("home"));
    QElapsedTimer waited;
    waited.start();
    for (QList<int> left = processesLivingAt(home); !left.isEmpty(); left = processesLivingAt(home)) {
        for (const int pid : left) {
            // They are not the test's children: each is followed through a descriptor of its own, which no
            // later process given the same number can take over. The number was this one's if, through
            // the descriptor, it still lives at the bus's home.
            const int descriptor = ::pidfd_open(pid, 0);
            // The process may have ended since the scan; the next scan shows what is left.
            if (descriptor < 0)
                continue;
            if (livesAt(pid, home)) {
                pollfd ended{descriptor, POLLIN, 0};
                // The descriptor becomes readable when the process ends, and poll() then gives 1.
                // The processes share one limit: after 45,000 ms the next has 15,000 left, and
                // past 60,000 the wait is 0, so one still running is killed at once.
                if (::poll(&ended, 1, int(std::max<qint64>(0, patience - waited.elapsed()))) != 1) {
                    ::pidfd_send_signal(descriptor, SIGKILL, nullptr, 0);
                    ::poll(&ended, 1, patience);
                }
            }
            ::close(descriptor);
        }
    }
}

} // namespace vantory::test
