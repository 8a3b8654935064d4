#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace vantory::test {

// Events that come after others, for deciding that something did not happen: each returns once
// whatever the fault would have set off before it has been handled, or false when it never came.

// Sends `call` on `bus` and runs the event loop until it is answered, an error included. A peer
// answers calls after the messages it sent before them, the bus hands each connection's messages
// on in order, and the answers and signals that reach `bus` are handled in that order: what came
// before the answer on `bus` has been handled.
bool roundTrip(const QDBusConnection& bus, const QDBusMessage& call);
// A call to the bus itself: it answers each connection's calls in order.
bool roundTripThroughBus(const QDBusConnection& bus);
// Reads the colour scheme from the settings portal, which answers in its turn after what it sent
// before; without a portal the bus answers, after its answers to earlier calls to the portal.
bool roundTripThroughPortal(const QDBusConnection& bus);
// Pings another connection, whose answer follows what it sent before it got the ping.
bool roundTripToPeer(const QDBusConnection& bus, const QString& peer);

// Runs the event loop until a call queued now has run, `rounds` times, each queued once the one
// before has run: everything posted before it has been handled, and what that posted in turn,
// `rounds` deep.
bool runQueuedWork(int rounds = 3);

} // namespace vantory::test
