/*
 * Runs dbus-monitor as a child process and turns its tab-separated output into Message records.
 * Both waits poll through QTest::qWaitFor and call read() on each pass; nothing else takes output
 * in, so answerTo() and describe() know just what an earlier wait has read. Call
 * waitUntilWatching() before causing the traffic a test wants to see.
 */
#include "TestSupport/BusMonitor.h"

#include <QtCore/qtestsupport_core.h>

namespace vantory::test {

BusMonitor::BusMonitor(const QStringList& rules, const QByteArray& address)
{
    const QStringList bus = address.isEmpty() ? QStringList{QStringLiteral("--session")}
                                              : QStringList{QStringLiteral("--address"), QString::fromLatin1(address)};
    // "--profile": one line a message, tab-separated, flushed as each message comes.
    process_.start(QStringLiteral("dbus-monitor"), bus + QStringList{QStringLiteral("--profile")} + rules);
}

BusMonitor::~BusMonitor()
{
    // dbus-monitor runs until it is stopped, so it is killed and reaped before the QProcess member
    // goes.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool BusMonitor::waitUntilWatching(int limitMSecs)
{
    // The limit applies to the start and to the wait below separately, so the call can take up to
    // about twice as long.
    if (!process_.waitForStarted(limitMSecs))
        return false;
    return QTest::qWaitFor(
               [&] {
                   read();
                   // A monitor that has exited ends the wait early; the check of watching_
                   // afterwards turns that into false.
                   return watching_ || process_.state() == QProcess::NotRunning;
               },
               limitMSecs)
           && watching_;
}

bool BusMonitor::waitFor(const std::function<bool(const QList<Message>&)>& done, int limitMSecs)
{
    return QTest::qWaitFor(
        [&] {
            read();
            // The whole list is passed each time, so messages read by earlier waits count too.
            return done(messages_);
        },
        limitMSecs);
}

std::optional<BusMonitor::Message> BusMonitor::answerTo(const Message& call) const
{
    for (const Message& message : messages_)
        if ((message.type == QLatin1String("mr") || message.type == QLatin1String("err"))
            && message.destination == call.sender && message.replySerial == call.serial)
            return message;
    return std::nullopt;
}

QString BusMonitor::describe() const
{
    QStringList lines;
    for (const Message& message : messages_)
        lines.append(QStringList{message.type, message.sender, message.destination, message.path, message.interface,
                                 message.member}
                         .join(u' '));
    return lines.join(u'\n');
}

void BusMonitor::read()
{
    // Output can stop in the middle of a line; the rest stays in unread_ until its newline
    // arrives.
    unread_ += process_.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = unread_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(unread_.left(end));
        unread_.remove(0, end + 1);
        // The column names come first, as comments.
        if (line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 6)
            continue;
        Message message;
        message.type = fields[0];
        message.serial = fields[2].toLongLong();
        message.sender = fields[3];
        message.destination = fields[4];
        // The sixth column depends on the type: the answered serial for a return or an error, the
        // path for a call or a signal.
        if (message.type == QLatin1String("mr") || message.type == QLatin1String("err")) {
            message.replySerial = fields[5].toLongLong();
        } else if (fields.size() >= 8) {
            message.path = fields[5];
            message.interface = fields[6];
            message.member = fields[7];
        }
        // The bus greets the monitor with its name, and takes the name away as it makes it a monitor.
        if (message.type == QLatin1String("sig") && message.sender == QLatin1String("org.freedesktop.DBus")) {
            if (message.member == QLatin1String("NameAcquired") && self_.isEmpty())
                self_ = message.destination;
            else if (message.member == QLatin1String("NameLost") && message.destination == self_)
                watching_ = true;
        }
        // The bus's own greeting signals are kept as well, so the list need not be empty before
        // the first watched message.
        messages_.append(message);
    }
}

} // namespace vantory::test
