/*
 * The three bus barriers only build a method call; roundTrip sends it, waits, and turns the
 * outcome into true for an answer and false for none. runQueuedWork needs no bus: it posts a
 * marker call to the application object and spins the loop until that has run. All of them wait by
 * running events, so other handlers run inside these calls.
 */
#include "VantoryDBus/EventBarriers.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QTest>

namespace vantory::test {

namespace {
// Bounds one wait, not a whole barrier: runQueuedWork starts it anew in each round, so three
// rounds may take about three minutes.
constexpr int limitMSecs = 60'000;
} // namespace

bool roundTrip(const QDBusConnection& bus, const QDBusMessage& call)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, limitMSecs));
    bool finished = false;
    // The watcher emits this from the event loop, even for a call that has finished already, so
    // connecting after the call misses nothing.
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&finished] { finished = true; });
    if (!QTest::qWaitFor([&] { return finished; }, limitMSecs))
        return false;
    // An error from the peer or the bus is an answer; one Qt makes up itself is none.
    const QDBusError::ErrorType error = watcher.error().type();
    return error != QDBusError::NoReply && error != QDBusError::Timeout && error != QDBusError::Disconnected;
}

bool roundTripThroughBus(const QDBusConnection& bus)
{
    return roundTrip(bus, QDBusMessage::createMethodCall(
                              QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                              QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

bool roundTripThroughPortal(const QDBusConnection& bus)
{
    QDBusMessage read = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    return roundTrip(bus, read);
}

bool roundTripToPeer(const QDBusConnection& bus, const QString& peer)
{
    return roundTrip(bus, QDBusMessage::createMethodCall(peer, QStringLiteral("/"),
                                                         QStringLiteral("org.freedesktop.DBus.Peer"),
                                                         QStringLiteral("Ping")));
}

bool runQueuedWork(int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        bool ran = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
        // The call is queued already: the loop never waits for more before it has run.
        const QDeadlineTimer deadline(limitMSecs);
        while (!ran && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            // processEvents can leave deleteLater requests pending, so they are sent by hand;
            // otherwise objects given up during a round could outlive the barrier.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (!ran)
            return false;
    }
    return true;
}

} // namespace vantory::test
