/*
 * Helpers for tests that read calendars through a CalendarService and watch the bus meanwhile.
 * Some create a calendar with one event near the fixed clock's time and read meetings back as
 * titles; others pick method calls out of the messages a BusMonitor has collected. A count taken
 * from those messages is final for earlier calls only once seenUpToNow has returned true.
 */
#include "Platform/Eds/EdsTestReads.h"

#include "EdsSupport/EdsClientBus.h"
#include "SharedCore/Iso8601.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace vantory::test {

// Berlin is at UTC+1 on this date, so the clock stands at 10:30 local time and the event of
// calendarWith runs from 14:00 to 14:30 the same day.
const CalendarServiceClock fixedReadClock{[] { return *Iso8601::parse(QStringLiteral("2025-03-04T09:30:00Z")); },
                                          [] { return QTimeZone("Europe/Berlin"); }};

QStringList titles(const QList<Meeting>& meetings)
{
    QStringList result;
    for (const Meeting& m : meetings)
        result.append(m.title());
    return result;
}

std::unique_ptr<EdsTestCalendar> calendarWith(const QString& title, QString* error)
{
    auto calendar = EdsTestCalendar::create(title, QStringLiteral("#33d17a"), QStringLiteral("local"), error);
    // arg() fills both places of %1: the title Local gives the UID Local-1 and the summary Local.
    // If adding fails, the caller gets null and the reason in error.
    if (calendar
        && !calendar->add({QStringLiteral("BEGIN:VEVENT\nUID:%1-1\nSUMMARY:%1\nDTSTART:20250304T130000Z\n"
                                          "DTEND:20250304T133000Z\nEND:VEVENT")
                               .arg(title)},
                          error))
        return nullptr;
    return calendar;
}

QStringList fetchTitles(CalendarService& service, const QString& calendarUid)
{
    return titles(QCoro::waitFor(service.fetchMeetings(3, 1, true, true, true, {calendarUid})).meetings);
}

QString factoryBusName()
{
    // Activatable names are listed whether or not their service runs, so the name is found before
    // the factory has started.
    const QStringList names = QDBusConnection::sessionBus().interface()->activatableServiceNames().value();
    for (const QString& name : names) {
        if (name.startsWith(calendarFactory))
            return name;
    }
    return {};
}

int openCalls(const QList<BusMonitor::Message>& seen)
{
    return int(std::count_if(seen.cbegin(), seen.cend(), [](const BusMonitor::Message& message) {
        return message.type == QLatin1String("mc") && message.member == QLatin1String("OpenCalendar");
    }));
}

int factoryCalls(const QList<BusMonitor::Message>& seen)
{
    return int(std::count_if(seen.cbegin(), seen.cend(), [](const BusMonitor::Message& message) {
        return message.type == QLatin1String("mc")
               && message.path == QLatin1String("/org/gnome/evolution/dataserver/CalendarFactory");
    }));
}

bool readsFromFactory(const QList<BusMonitor::Message>& seen, const QStringList& connections)
{
    return std::any_of(seen.cbegin(), seen.cend(), [&](const BusMonitor::Message& message) {
        // A call may be addressed to the factory's well-known name or to its connection's own
        // name, so both count.
        return message.type == QLatin1String("mc") && message.member == QLatin1String("GetObjectList")
               && (connections.contains(message.destination) || message.destination.startsWith(calendarFactory));
    });
}

bool seenUpToNow(BusMonitor& bus)
{
    const auto pings = [](const QList<BusMonitor::Message>& seen) {
        return std::count_if(seen.cbegin(), seen.cend(), [](const BusMonitor::Message& message) {
            return message.type == QLatin1String("mc") && message.member == QLatin1String("Ping")
                   && message.destination == QLatin1String("org.freedesktop.DBus");
        });
    };
    // Every earlier ping of ours was seen before its wait ended.
    const auto before = pings(bus.messages());
    // The bus receives one connection's messages in order, so once the monitor shows this ping it
    // has shown all that was sent before it. With two pings counted before, the wait ends at the
    // third.
    if (!EdsClientBus::roundTrip(QStringLiteral("org.freedesktop.DBus")))
        return false;
    return bus.waitFor([&](const QList<BusMonitor::Message>& seen) { return pings(seen) > before; }, 60000);
}

} // namespace vantory::test
