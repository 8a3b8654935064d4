#include "EdsSupport/EdsServiceHold.h"

#include "EdsSupport/EdsTestServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>

#include <csignal>
#include <optional>

namespace vantory::test {

namespace {

// What keeps process `pid` from counting as held: a thread of it that may still run ("its thread 12
// is in state R"), or that it has ended or is ending (`ended` is then set); nothing once every thread
// of it is stopped.
std::optional<QString> notStopped(uint pid, bool* ended)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    bool stopped = false;
    for (const QString& thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
        // A thread that ended meanwhile runs no more.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The state follows the command, which may hold ") " itself.
        const qsizetype close = line.lastIndexOf(") ");
        const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
        if (state == 'T' || state == 't')
            stopped = true;
        else if (state != 'Z' && state != 'X')
            return QStringLiteral("its thread %1 is in state %2").arg(thread, QChar::fromLatin1(state));
    }
    *ended = !stopped;
    if (*ended)
        return QStringLiteral("it has ended or is ending");
    return std::nullopt;
}

} // namespace

EdsServiceHold::EdsServiceHold(Service service)
{
    const QString prefix = service == Service::sourceRegistry
                               ? QStringLiteral("org.gnome.evolution.dataserver.Sources")
                               : QStringLiteral("org.gnome.evolution.dataserver.Calendar");
    // A stopped process cannot end, so its number stays its own until it is let go.
    const QHash<QString, uint> running = EdsTestServices::running(prefix, true);
    for (auto it = running.cbegin(); it != running.cend(); ++it) {
        if (::kill(pid_t(it.value()), SIGSTOP) == 0) {
            held_.append(it.value());
            connections_.append(it.key());
        }
    }
    if (held_.isEmpty())
        error_ = QStringLiteral("no service named %1* runs on the bus").arg(prefix);
    else
        waitUntilStopped(60000);
}

EdsServiceHold::~EdsServiceHold()
{
    release();
}

void EdsServiceHold::waitUntilStopped(int limitMSecs)
{
    // The stop signal only asks each thread to stop the next time it runs, which on a loaded machine
    // can be a while after it was sent: meanwhile GDBus's worker thread still answers a Ping, and the
    // service a call that came in.
    QElapsedTimer waited;
    waited.start();
    for (qsizetype i = 0; i < held_.size();) {
        bool ended = false;
        const std::optional<QString> running = notStopped(held_.at(i), &ended);
        if (!running) {
            ++i;
            continue;
        }
        const bool late = waited.elapsed() > limitMSecs;
        if (ended || late) {
            error_ = ended ? QStringLiteral("%1 (process %2) was not held: %3")
                                 .arg(connections_.at(i))
                                 .arg(held_.at(i))
                                 .arg(*running)
                           : QStringLiteral("%1 (process %2) did not stop within %3 ms: %4")
                                 .arg(connections_.at(i))
                                 .arg(held_.at(i))
                                 .arg(limitMSecs)
                                 .arg(*running);
            // A process that ended may have left its number to another by now: it is never signalled
            // again.
            if (ended) {
                held_.removeAt(i);
                connections_.removeAt(i);
            }
            return;
        }
        QThread::msleep(5);
    }
}

void EdsServiceHold::release()
{
    for (const uint pid : std::as_const(held_))
        ::kill(pid_t(pid), SIGCONT);
    held_.clear();
}

void EdsServiceHold::kill()
{
    // Held still, none of them can have ended and left its number to another process.
    for (const uint pid : std::as_const(held_))
        ::kill(pid_t(pid), SIGKILL);
    held_.clear();
}

} // namespace vantory::test
