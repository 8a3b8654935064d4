/*
 * Carries instants in and out of JSON values, leaving the text form to Iso8601. The list functions
 * apply the single-date ones to each element in order.
 */
#include "SharedCore/JsonDates.h"

#include "SharedCore/Iso8601.h"

namespace vantory::JsonDates {

QJsonValue toJson(Instant date)
{
    return Iso8601::format(date);
}

QJsonArray toJson(const QList<Instant>& dates)
{
    QJsonArray array;
    for (const Instant date : dates)
        array.append(toJson(date));
    return array;
}

std::optional<Instant> date(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return Iso8601::parse(value.toString());
}

std::optional<QList<Instant>> dates(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Instant> result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    for (const QJsonValue& element : array) {
        const auto parsed = date(element);
        // One bad element discards the whole list, so a caller never gets a shortened one. An
        // empty array still gives an empty list, not nullopt.
        if (!parsed)
            return std::nullopt;
        result.append(*parsed);
    }
    return result;
}

} // namespace vantory::JsonDates
