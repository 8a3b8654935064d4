#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantory::test {

// What passes on the session bus between other processes, as the bus hands it on: the messages
// that match `rules` (match rules as dbus-monitor takes them), read from dbus-monitor's
// one-line-a-message output as it writes it. It sees only what the bus routes once it watches.
class BusMonitor {
public:
    struct Message {
        QString type; // "mc" a method call, "mr" a method return, "err" an error, "sig" a signal
        QString sender;
        QString destination;
        qint64 serial = 0;
        qint64 replySerial = 0; // of a return or an error: the serial of the call it answers
        QString path; // of a call or a signal
        QString interface;
        QString member;
    };

    // On the session bus, or on the bus at `address`.
    explicit BusMonitor(const QStringList& rules, const QByteArray& address = {});
    ~BusMonitor();
    BusMonitor(const BusMonitor&) = delete;
    BusMonitor& operator=(const BusMonitor&) = delete;

    // Waits until the bus treats the monitor as one, which it says before it routes anything else
    // to it; false when that did not happen within `limitMSecs`.
    bool waitUntilWatching(int limitMSecs);
    // Reads on until `done` holds for the messages seen so far; false when it did not within
    // `limitMSecs`.
    bool waitFor(const std::function<bool(const QList<Message>&)>& done, int limitMSecs);
    const QList<Message>& messages() const { return messages_; }
    // The return or error that answers `call`, among the messages seen so far.
    std::optional<Message> answerTo(const Message& call) const;
    // The calls seen so far, for a failure message.
    QString describe() const;

private:
    void read();

    QProcess process_;
    QByteArray unread_;
    QList<Message> messages_;
    QString self_;
    bool watching_ = false;
};

} // namespace vantory::test
