#pragma once

#include "SharedCore/Instant.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>

#include <optional>

namespace vantory::JsonDates {

// Dates in the small JSON records: ISO 8601 text in UTC with whole seconds (Iso8601::format).
QJsonValue toJson(Instant date);
QJsonArray toJson(const QList<Instant>& dates);

// Strict: nothing unless the value is such a text, or an array of only such texts.
std::optional<Instant> date(const QJsonValue& value);
std::optional<QList<Instant>> dates(const QJsonValue& value);

} // namespace vantory::JsonDates
