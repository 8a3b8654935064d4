/*
 * Converts the usage record to and from one JSON value in the key-value store. Loading is all or
 * nothing: the decoders pass a fault up as an empty optional, and load turns it into an empty
 * record. Saving writes the whole record each time, not just what changed. The member names are
 * shared by both directions, so they are part of the stored format.
 */
#include "LauncherCore/Launching/MeetingPlatformUsageStore.h"

#include "SharedCore/JsonDates.h"
#include "SharedCore/StrictJson.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vantory::MeetingPlatformUsageStore {

namespace {

// Changing one of these texts makes records saved earlier unreadable or partly ignored: an old
// "starts" under a new name would read as no starts.
const QString sightingsMember = QStringLiteral("sightings");
const QString startsMember = QStringLiteral("starts");
const QString platformIDMember = QStringLiteral("platformID");
const QString startDateMember = QStringLiteral("startDate");

// An absent or null member reads as an empty object; any other kind is a fault.
std::optional<QJsonObject> optionalObject(const QJsonObject& parent, const QString& name)
{
    const QJsonValue value = StrictJson::member(parent, name);
    if (value.isUndefined())
        return QJsonObject();
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

// The platform text is taken as it stands, not checked against the known platforms; one that
// matches no service's platforms simply adds to no score.
std::optional<MeetingPlatformUsage::Sighting> decodeSighting(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue platformID = object.value(platformIDMember);
    const auto startDate = JsonDates::date(object.value(startDateMember));
    if (!platformID.isString() || !startDate)
        return std::nullopt;
    return MeetingPlatformUsage::Sighting{platformID.toString(), *startDate};
}

// One bad entry rejects everything, so a record with 200 good sightings and one without a platform
// text decodes to nothing and not to 200.
std::optional<MeetingPlatformUsage> decode(const QByteArray& data)
{
    const std::optional<QJsonObject> root = StrictJson::rootObject(data);
    if (!root)
        return std::nullopt;
    const auto sightings = optionalObject(*root, sightingsMember);
    const auto starts = optionalObject(*root, startsMember);
    if (!sightings || !starts)
        return std::nullopt;

    // Age and number are not checked here: entries past the limits stay until the next recording
    // forgets them.
    MeetingPlatformUsage usage;
    for (auto it = sightings->constBegin(); it != sightings->constEnd(); ++it) {
        auto sighting = decodeSighting(it.value());
        if (!sighting)
            return std::nullopt;
        usage.sightings.insert(it.key(), std::move(*sighting));
    }
    for (auto it = starts->constBegin(); it != starts->constEnd(); ++it) {
        auto dates = JsonDates::dates(it.value());
        if (!dates)
            return std::nullopt;
        usage.starts.insert(it.key(), std::move(*dates));
    }
    return usage;
}

// Mirrors decode: a member added here has to be read there too, or it is lost at the next load and
// save.
QByteArray encode(const MeetingPlatformUsage& usage)
{
    QJsonObject sightings;
    for (auto it = usage.sightings.constBegin(); it != usage.sightings.constEnd(); ++it) {
        sightings.insert(it.key(), QJsonObject{{platformIDMember, it->platformID},
                                               {startDateMember, JsonDates::toJson(it->startDate)}});
    }
    QJsonObject starts;
    for (auto it = usage.starts.constBegin(); it != usage.starts.constEnd(); ++it)
        starts.insert(it.key(), JsonDates::toJson(it.value()));
    return QJsonDocument(QJsonObject{{sightingsMember, sightings}, {startsMember, starts}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

MeetingPlatformUsage load(const KeyValueStore& defaults)
{
    const std::optional<QByteArray> data = defaults.data(QString::fromUtf16(key));
    if (!data)
        return {};
    // No stored value and an undecodable one give the same result, so a caller cannot tell them
    // apart.
    return decode(*data).value_or(MeetingPlatformUsage{});
}

std::optional<QString> save(const MeetingPlatformUsage& usage, KeyValueStore& defaults)
{
    return defaults.set(QString::fromUtf16(key), encode(usage));
}

} // namespace vantory::MeetingPlatformUsageStore
