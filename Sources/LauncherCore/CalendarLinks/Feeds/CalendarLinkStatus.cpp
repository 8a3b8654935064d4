/*
 * Turns a link's status into compact JSON and back, and keeps the count of parse time-outs per
 * body digest. Bytes are decoded by way of StrictJson's root object and then fromJson, while
 * encoding goes through toJson; both directions share the same key constants. Decoding fills a
 * local status and returns it only when no member was unreadable, so a caller gets either a whole
 * status or a problem text. The time-out list runs from oldest to newest and is cut from the front
 * to maxBodyTimeouts, both when counting and when reading.
 */
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkStatus.h"

#include "SharedCore/Iso8601.h"
#include "SharedCore/StrictJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace vantory {

using namespace Qt::StringLiterals;

namespace {

// These names are the stored format. Unknown keys are ignored on reading, so after a rename the
// member in an existing file would silently read as absent.
const QString lastSuccessKey = u"lastSuccess"_s;
const QString lastErrorKey = u"lastError"_s;
const QString etagKey = u"etag"_s;
const QString lastModifiedKey = u"lastModified"_s;
const QString rejectedBodyKey = u"rejectedBody"_s;
const QString timedOutBodyKey = u"timedOutBody"_s;
const QString bodyTimeoutsKey = u"bodyTimeouts"_s;
const QString bodyDigestKey = u"bodyDigest"_s;

void insertText(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
}

// Reads an optional text member; false when it is present with another kind.
bool readText(const QJsonObject& object, const QString& key, std::optional<QString>& field)
{
    const QJsonValue value = StrictJson::member(object, key);
    // An absent member leaves the field as it was and counts as success; only a present member of
    // another kind fails.
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

// Pairs an absent status with the quoted key and the reason, for example "etag": expected a text.
// Both arguments go in with one call, so a percent sign in the first is not taken for a place
// marker of the second.
CalendarLinkStatus::DecodeResult unreadable(const QString& key, const QString& why)
{
    return {std::nullopt, u"\"%1\": %2"_s.arg(key, why)};
}

} // namespace

qint64 CalendarLinkStatus::timeouts(const QString& digest) const
{
    if (!bodyTimeouts)
        return 0;
    // The first match decides. noteTimeout removes every entry of a digest before it appends the
    // new one, so it leaves one entry per digest.
    for (const CalendarLinkBodyTimeout& entry : *bodyTimeouts) {
        if (entry.digest == digest)
            return entry.count;
    }
    return 0;
}

qint64 CalendarLinkStatus::noteTimeout(const QString& digest)
{
    QList<CalendarLinkBodyTimeout> list = bodyTimeouts.value_or(QList<CalendarLinkBodyTimeout>{});
    // The count is taken before the old entry is removed; the other way round it would be 1 every
    // time. With the entries A 2, B 1, noting A returns 3 and leaves B 1, A 3.
    const qint64 count = timeouts(digest) + 1;
    list.removeIf([&](const CalendarLinkBodyTimeout& entry) { return entry.digest == digest; });
    list.append({digest, count});
    // The surplus comes off the front, where the oldest entries are: 17 entries lose 17 - 16 = 1.
    if (list.size() > maxBodyTimeouts)
        list.remove(0, list.size() - maxBodyTimeouts);
    bodyTimeouts = list;
    return count;
}

void CalendarLinkStatus::clearTimeouts(const QString& digest)
{
    if (!bodyTimeouts)
        return;
    if (bodyTimeouts->removeIf([&](const CalendarLinkBodyTimeout& entry) { return entry.digest == digest; }) == 0)
        return;
    // An empty list and an absent one compare as different, so without this reset isEmpty() would
    // be false for a status that holds nothing.
    if (bodyTimeouts->isEmpty())
        bodyTimeouts.reset();
}

QJsonObject CalendarLinkStatus::toJson() const
{
    QJsonObject object;
    if (lastSuccess)
        object.insert(lastSuccessKey, Iso8601::format(*lastSuccess));
    if (lastError)
        object.insert(lastErrorKey, lastError->toJson());
    insertText(object, etagKey, etag);
    insertText(object, lastModifiedKey, lastModified);
    insertText(object, rejectedBodyKey, rejectedBody);
    insertText(object, timedOutBodyKey, timedOutBody);
    // The array keeps the list's order, and that order alone tells the reader which entries are
    // the oldest.
    if (bodyTimeouts) {
        QJsonArray entries;
        for (const CalendarLinkBodyTimeout& entry : *bodyTimeouts)
            entries.append(entry.toJson());
        object.insert(bodyTimeoutsKey, entries);
    }
    insertText(object, bodyDigestKey, bodyDigest);
    return object;
}

QByteArray CalendarLinkStatus::encode() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

CalendarLinkStatus::DecodeResult CalendarLinkStatus::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return {std::nullopt, u"the status is not an object"_s};
    const QJsonObject object = value.toObject();
    CalendarLinkStatus status;

    const QJsonValue success = StrictJson::member(object, lastSuccessKey);
    if (!success.isUndefined()) {
        // A member that is not a text and a text that does not parse both end as an absent date,
        // so the one test below catches both.
        status.lastSuccess = success.isString() ? Iso8601::parse(success.toString()) : std::nullopt;
        if (!status.lastSuccess)
            return unreadable(lastSuccessKey, u"expected an ISO 8601 date"_s);
    }

    const QJsonValue error = StrictJson::member(object, lastErrorKey);
    if (!error.isUndefined()) {
        CalendarLinkFetchError::DecodeResult decoded = CalendarLinkFetchError::fromJson(error);
        if (!decoded.error)
            return unreadable(lastErrorKey, decoded.problem);
        status.lastError = decoded.error;
    }

    // The five plain text members are read alike. The table holds pointers into the local status,
    // so readText fills its fields in place, and the first member of a wrong kind ends the
    // decoding.
    for (const auto& [key, field] :
         {std::pair{&etagKey, &status.etag}, std::pair{&lastModifiedKey, &status.lastModified},
          std::pair{&rejectedBodyKey, &status.rejectedBody}, std::pair{&timedOutBodyKey, &status.timedOutBody},
          std::pair{&bodyDigestKey, &status.bodyDigest}}) {
        if (!readText(object, *key, *field))
            return unreadable(*key, u"expected a text"_s);
    }

    const QJsonValue timeouts = StrictJson::member(object, bodyTimeoutsKey);
    if (!timeouts.isUndefined()) {
        if (!timeouts.isArray())
            return unreadable(bodyTimeoutsKey, u"expected an array"_s);
        QList<CalendarLinkBodyTimeout> entries;
        for (const QJsonValue& entry : timeouts.toArray()) {
            std::optional<CalendarLinkBodyTimeout> timeout = CalendarLinkBodyTimeout::fromJson(entry);
            if (!timeout)
                return unreadable(bodyTimeoutsKey, u"an entry without a text \"digest\" and an integer \"count\""_s);
            entries.append(*timeout);
        }
        // Never kept as an empty list, and never longer than the writer keeps it.
        if (entries.size() > maxBodyTimeouts)
            entries.remove(0, entries.size() - maxBodyTimeouts);
        if (!entries.isEmpty())
            status.bodyTimeouts = entries;
    }
    return {status, {}};
}

CalendarLinkStatus::DecodeResult CalendarLinkStatus::decode(const QByteArray& bytes)
{
    QString parseError;
    const std::optional<QJsonObject> object = StrictJson::rootObject(bytes, &parseError);
    // The parser's own text comes first; the general message is left for a missing root object
    // without a parse error.
    if (!parseError.isEmpty())
        return {std::nullopt, parseError};
    if (!object)
        return {std::nullopt, u"the status is not an object"_s};
    return fromJson(*object);
}

} // namespace vantory
