#pragma once

#include "SharedCore/Instant.h"

#include <QString>
#include <QTimeZone>

#include <optional>

// The one place where the panels turn dates into the texts people read: clock times, day titles
// and day labels, in the user's locale and in the zone the caller passes (the panels' display
// zone), never in the system zone by accident. GUI thread only: the set-ups are shared.
namespace vantory::MeetingTimeFormatter {

// Sets the shared clock-time format up for `zone` and the 24-hour flag, unless it already is:
// "HH:mm" with the flag, else the locale's short time ("9:05 AM" in English, "09:05" in German).
void configure(const QTimeZone& zone, bool use24HourClock);
// `instant` as a clock time with the format last configured.
QString format(Instant instant);
// configure() and format() in one step, which is how every caller should use them.
QString time(Instant instant, const QTimeZone& zone, bool use24HourClock);

// The long day title: "Monday, January 5" in English.
QString sectionTitle(Instant date, const QTimeZone& zone);

// "Yesterday", "Today" or "Tomorrow" when the calendar day of `date` in `zone` is one day before,
// the same as or one day after that of `now`; nothing for any other day.
std::optional<QString> relativeDay(Instant date, Instant now, const QTimeZone& zone);

// The short day label: relativeDay() when it has a word, else "Mon, Jan 5" in English.
QString dayLabel(Instant date, Instant now, const QTimeZone& zone);

} // namespace vantory::MeetingTimeFormatter
