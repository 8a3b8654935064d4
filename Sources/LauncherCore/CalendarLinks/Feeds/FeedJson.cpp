#include "LauncherCore/CalendarLinks/Feeds/FeedJson.h"

#include <QCborValue>

namespace vantory::FeedJson {

std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // The JSON parser keeps an integral number within 64 bits as an integer.
    const QCborValue number = QCborValue::fromJsonValue(value);
    if (!number.isInteger())
        return std::nullopt;
    const qint64 result = number.toInteger();
    constexpr qint64 exactInDouble = qint64(1) << 53;
    if (result >= exactInDouble || result <= -exactInDouble)
        return std::nullopt;
    return result;
}

} // namespace vantory::FeedJson
