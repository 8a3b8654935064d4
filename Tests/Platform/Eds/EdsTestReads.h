#pragma once

#include "EdsSupport/EdsTestCalendar.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "Platform/Eds/CalendarService.h"
#include "TestSupport/BusMonitor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace vantory::test {

// The calendar factory's names on the bus begin so.
inline const QString calendarFactory = QStringLiteral("org.gnome.evolution.dataserver.Calendar");

// A Tuesday morning in Berlin: the reads take the window around it.
extern const CalendarServiceClock fixedReadClock;

QStringList titles(const QList<Meeting>& meetings);
// A calendar of the test's own with one meeting in the window, titled `title`.
std::unique_ptr<EdsTestCalendar> calendarWith(const QString& title, QString* error);
// The titles of the named calendar's meetings in the window.
QStringList fetchTitles(CalendarService& service, const QString& calendarUid);
// The calendar factory's name on the bus, which the bus starts it for.
QString factoryBusName();
// How many calendars the store asked a factory to open.
int openCalls(const QList<BusMonitor::Message>& seen);
// How many calls were made to the calendar factory's own object: each open of a calendar starts with
// one, also one that the factory then holds before it is asked to open.
int factoryCalls(const QList<BusMonitor::Message>& seen);
// Whether a calendar's events were asked of the calendar factory, by its name or one of
// `connections`.
bool readsFromFactory(const QList<BusMonitor::Message>& seen, const QStringList& connections = {});
// Waits until `bus` has seen everything this process sent on GIO's session connection before now.
bool seenUpToNow(BusMonitor& bus);

} // namespace vantory::test
