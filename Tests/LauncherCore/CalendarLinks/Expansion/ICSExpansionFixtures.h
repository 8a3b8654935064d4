#pragma once

#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceRef.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneTable.h"
#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "SharedCore/CivilDate.h"
#include "SharedCore/LocalTimeResolver.h"
#include "TestSupport/Fixtures.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace vantory::test {

inline constexpr const char* sharedICSFixturesAbsent =
    "the shared iCalendar fixtures (../shared/fixtures/ics) are not on this machine";

// The events of one real-world export in ../shared/fixtures/ics, read with `zone` as the local
// zone; nothing when the shared fixtures are absent.
inline std::optional<QList<ICSEvent>> sharedFixtureEvents(const QString& name, const QTimeZone& zone, Instant now)
{
    const QString path = sharedFixturePath(QStringLiteral("ics/") + name);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    const ICSParseResult<ICSComponent> root =
        ICSParser::parse(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    if (!root) {
        ADD_FAILURE() << "cannot read " << name.toStdString();
        return QList<ICSEvent>();
    }
    ICSTimeZoneTable zones(*root, zone, now);
    return ICSEvent::events(*root, zones, std::nullopt, MeetingURLExtractor::isOpenableJoinURL);
}

// "2024-03-25 09:00" on the zone's wall clock to an instant.
inline Instant wallInstant(const char* text, const QTimeZone& zone)
{
    const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    return LocalTimeResolver::resolve(parsed.date(), parsed.time(), zone);
}

// "2024-03-25 09:00" (or "09:00" without the date) on the zone's wall clock; civil days, so
// year 0 prints too.
inline QString wallText(Instant instant, const QTimeZone& zone, bool withDate = true)
{
    const qint64 wallMSecs = LocalTimeResolver::wallMSecs(instant, zone);
    const qint64 day = CivilDate::dayOfWallMSecs(wallMSecs);
    const qint64 minutes = (wallMSecs - day * 86'400'000) / 60'000;
    const QString time = QString::asprintf("%02lld:%02lld", minutes / 60, minutes % 60);
    if (!withDate)
        return time;
    const CivilDate::YearMonthDay date = CivilDate::civilFromDays(day);
    return QString::asprintf("%04lld-%02d-%02d ", date.year, date.month, date.day) + time;
}

// "2024-03-29 10:30-12:00": the end's date only when it is another day.
inline QString wallSpan(const ICSOccurrenceRef& ref, const QTimeZone& zone)
{
    const bool sameDay = LocalTimeResolver::localDay(ref.start, zone) == LocalTimeResolver::localDay(ref.end, zone);
    return wallText(ref.start, zone) + u'-' + wallText(ref.end, zone, !sameDay);
}

// By start, then by event position: one order for output that is emitted series by series.
inline void sortByStart(QList<ICSOccurrenceRef>& refs)
{
    std::stable_sort(refs.begin(), refs.end(), [](const ICSOccurrenceRef& a, const ICSOccurrenceRef& b) {
        return a.start != b.start ? a.start < b.start : a.event < b.event;
    });
}

} // namespace vantory::test
