/*
 * Converts the join history to and from JSON under one key of the key-value store. Loading turns
 * absent or unreadable data into an empty history without reporting which it was, whereas saving
 * hands back the store's error. Both directions share the member name, so the format must change
 * in both together.
 */
#include "LauncherCore/Launching/MeetingJoinHistoryStore.h"

#include "SharedCore/JsonDates.h"
#include "SharedCore/StrictJson.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vantory::MeetingJoinHistoryStore {

namespace {

const QString joinsMember = QStringLiteral("joins");

std::optional<MeetingJoinHistory> decode(const QByteArray& data)
{
    const std::optional<QJsonObject> root = StrictJson::rootObject(data);
    if (!root)
        return std::nullopt;
    const QJsonValue joins = StrictJson::member(*root, joinsMember);
    if (!joins.isObject())
        return std::nullopt;
    MeetingJoinHistory history;
    const QJsonObject object = joins.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        auto dates = JsonDates::dates(it.value());
        // One list that cannot be read rejects the whole history rather than leaving a title out.
        if (!dates)
            return std::nullopt;
        history.joins.insert(it.key(), std::move(*dates));
    }
    return history;
}

QByteArray encode(const MeetingJoinHistory& history)
{
    QJsonObject joins;
    // Keys are written as they are, already folded, so a change to the folding would leave stored
    // titles unmatched.
    for (auto it = history.joins.constBegin(); it != history.joins.constEnd(); ++it)
        joins.insert(it.key(), JsonDates::toJson(it.value()));
    return QJsonDocument(QJsonObject{{joinsMember, joins}}).toJson(QJsonDocument::Compact);
}

} // namespace

MeetingJoinHistory load(const KeyValueStore& defaults)
{
    const std::optional<QByteArray> data = defaults.data(QString::fromUtf16(key));
    if (!data)
        return {};
    // The stored bytes are not touched here.
    return decode(*data).value_or(MeetingJoinHistory{});
}

std::optional<QString> save(const MeetingJoinHistory& history, KeyValueStore& defaults)
{
    return defaults.set(QString::fromUtf16(key), encode(history));
}

} // namespace vantory::MeetingJoinHistoryStore
