#pragma once

#include "SharedCore/Instant.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimeZone>

// The time zones the user can choose from, their labels with GMT offsets and the footer naming the
// zone times are shown in.
namespace vantory::TimeZoneLabels {

// The system's zone identifiers that are plain zone-database names with a zone file (no offset
// names such as "UTC+05:00"), in code-point order. Read once per process.
const QStringList& identifiers();

// "GMT+5:30": the zone's offset at the instant, hours not zero-filled, seconds dropped, "+" for 0.
QString gmtOffset(const QTimeZone& zone, Instant at);

// "Asia/Kolkata (GMT+5:30)" at the instant; the identifier alone when it names no zone.
QString makeLabel(QStringView identifier, Instant at);

// "Times shown in New York (GMT-5:00)": the city of a "Region/…/City" identifier with spaces for
// "_" when the region is a continent or ocean, else the whole identifier; with no offset when the
// identifier names no zone.
QString footer(QStringView identifier, Instant at);

} // namespace vantory::TimeZoneLabels
