#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace vantory {

// How many times parsing one feed body ran out of time, the body named by its digest.
struct CalendarLinkBodyTimeout {
    // SHA-256 of the body, 64 lower-case hexadecimal digits.
    QString digest;
    qint64 count = 0;

    // {"digest": text, "count": integer}; both are required when reading.
    QJsonObject toJson() const;
    static std::optional<CalendarLinkBodyTimeout> fromJson(const QJsonValue& value);

    friend bool operator==(const CalendarLinkBodyTimeout&, const CalendarLinkBodyTimeout&) = default;
};

} // namespace vantory
