#pragma once

#include "SharedCore/Instant.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>
#include <QtGlobal>

namespace vantory::LocalTimeResolver {

// The one rule that turns a wall-clock time in a zone into an instant, for the whole system:
//  - a time that occurs once is that instant;
//  - a time skipped by a forward change (a gap) is read with the offset in force before the gap,
//    so 02:30 on a spring-forward night in Berlin becomes 03:30 summer time;
//  - a time that occurs twice (an overlap) gives the earlier of the two instants.
// QDateTime is not used for this: Qt 6.4 marks gap times invalid and picks the later instant in
// overlaps. An invalid zone has offset 0 everywhere.

// `wallMSecs` is the wall-clock time counted like an epoch time on that clock: milliseconds since
// 1970-01-01 00:00 local (see CivilDate for day numbers that allow year 0).
Instant resolve(qint64 wallMSecs, const QTimeZone& zone);
Instant resolve(QDate date, QTime time, const QTimeZone& zone);

// The other way: the wall-clock time that `zone` shows at `instant`, counted as above.
qint64 wallMSecs(Instant instant, const QTimeZone& zone);
// The day number (see CivilDate) of the date that `zone` shows at `instant`.
qint64 localDay(Instant instant, const QTimeZone& zone);

} // namespace vantory::LocalTimeResolver
