#pragma once

#include "SharedCore/Instant.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vantory::Iso8601 {

// "2025-03-04T09:30:00Z": UTC, whole seconds. Writing floors any millisecond fraction
// (so 10:05:30.7 is written 10:05:30, and -0.5 s before the epoch is written as the earlier second).
QString format(Instant instant);

// Reads only the internet date-time form written above: "YYYY-MM-DDTHH:MM:SSZ" with an upper-case
// "T" and "Z". Fractions, offsets, lower-case letters and out-of-range fields are refused.
std::optional<Instant> parse(QStringView text);

} // namespace vantory::Iso8601
