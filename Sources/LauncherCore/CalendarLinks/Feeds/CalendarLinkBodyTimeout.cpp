/*
 * Converts the timeout count of a feed body to JSON and back, with the same two key constants for
 * both directions. Reading is strict: a wrong type or a missing key gives no value rather than a
 * default.
 */
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkBodyTimeout.h"

#include "SharedCore/StrictJson.h"

namespace vantory {

namespace {

const QString digestKey = QStringLiteral("digest");
const QString countKey = QStringLiteral("count");

} // namespace

QJsonObject CalendarLinkBodyTimeout::toJson() const
{
    return QJsonObject{{digestKey, digest}, {countKey, count}};
}

std::optional<CalendarLinkBodyTimeout> CalendarLinkBodyTimeout::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue digest = object.value(digestKey);
    const std::optional<qint64> count = StrictJson::integer(object.value(countKey));
    // A missing digest reads as undefined, which is no string either.
    if (!digest.isString() || !count)
        return std::nullopt;
    return CalendarLinkBodyTimeout{digest.toString(), *count};
}

} // namespace vantory
