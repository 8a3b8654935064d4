/*
 * Gives each kind of feed failure a stable name, a sentence for the user and a JSON form that can
 * be read back. The JSON is an object with the case name as key and a payload object as value, so
 * a timeout becomes {"timedOut":{}} and a 404 answer {"http":{"_0":404}}. caseName is the single
 * source of the names: kind searches it in reverse, and toJson and fromJson build on the two.
 */
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFetchError.h"

#include "SharedCore/StrictJson.h"

#include <limits>

namespace vantory {

using namespace Qt::StringLiterals;

namespace {

// Shared by toJson and fromJson, so that writing and reading agree; only the http case uses it.
const QString codeKey = u"_0"_s;

} // namespace

// These names are also the JSON keys, so renaming one makes JSON written earlier unreadable to
// fromJson.
QString CalendarLinkFetchError::caseName(Kind kind)
{
    switch (kind) {
    case Kind::unreachable:
        return u"unreachable"_s;
    case Kind::timedOut:
        return u"timedOut"_s;
    case Kind::http:
        return u"http"_s;
    case Kind::notICalendar:
        return u"notICalendar"_s;
    case Kind::missingURL:
        return u"missingURL"_s;
    case Kind::keychainAccessNeeded:
        return u"keychainAccessNeeded"_s;
    case Kind::keychainUnavailable:
        return u"keychainUnavailable"_s;
    case Kind::noData:
        return u"noData"_s;
    case Kind::cacheWriteFailed:
        return u"cacheWriteFailed"_s;
    case Kind::tooComplex:
        return u"tooComplex"_s;
    case Kind::cancelled:
        return u"cancelled"_s;
    }
    // Reached only by a value outside the enumeration, which is undefined behaviour here; a new
    // kind needs its own case above.
    Q_UNREACHABLE();
    return {};
}

std::optional<CalendarLinkFetchError::Kind> CalendarLinkFetchError::kind(QStringView caseName)
{
    // Compares exactly, including letter case, so "HTTP" finds nothing. A kind absent from
    // allKinds could be written by toJson but not read back.
    for (Kind kind : allKinds) {
        if (CalendarLinkFetchError::caseName(kind) == caseName)
            return kind;
    }
    return std::nullopt;
}

QString CalendarLinkFetchError::description() const
{
    // The status code is the only detail a kind carries, giving for example "http(404)"; the
    // others are just their name.
    if (kind_ == Kind::http)
        return u"http(%1)"_s.arg(statusCode_);
    return caseName();
}

QString CalendarLinkFetchError::message(const QString& host) const
{
    // Only the first two sentences use the host; the http one shows the status code instead.
    switch (kind_) {
    case Kind::unreachable:
        return u"Couldn't reach "_s + host;
    case Kind::timedOut:
        return host + u" took too long to answer"_s;
    case Kind::http:
        return u"Link returned %1, it may have been reset"_s.arg(statusCode_);
    case Kind::notICalendar:
        return u"This link isn't a calendar"_s;
    case Kind::missingURL:
        return u"Link missing; replace it"_s;
    case Kind::keychainAccessNeeded:
        return u"Can't read the keyring right now (it may be locked); click Edit to allow access"_s;
    case Kind::keychainUnavailable:
        return u"Couldn't read the keyring; Vantory will try again"_s;
    case Kind::noData:
        return u"The calendar server sent no data; try again later"_s;
    case Kind::cacheWriteFailed:
        return u"Couldn't save this calendar on your computer"_s;
    case Kind::tooComplex:
        return u"This calendar is too complex to show completely"_s;
    case Kind::cancelled:
        return u"Check cancelled"_s;
    }
    Q_UNREACHABLE();
    return {};
}

QJsonObject CalendarLinkFetchError::toJson() const
{
    QJsonObject payload;
    // The payload object is written even when empty, because fromJson rejects a value that is not
    // an object.
    if (kind_ == Kind::http)
        payload.insert(codeKey, statusCode_);
    return QJsonObject{{caseName(), payload}};
}

CalendarLinkFetchError::DecodeResult CalendarLinkFetchError::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return {std::nullopt, u"the error is not an object"_s};
    const QJsonObject object = value.toObject();
    std::optional<Kind> found;
    QJsonValue payload;
    int known = 0;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Unknown keys are skipped and not counted, so {"noData":{},"x":1} still reads as noData.
        if (const std::optional<Kind> kind = CalendarLinkFetchError::kind(it.key())) {
            ++known;
            found = kind;
            payload = it.value();
        }
    }
    // Rejects both an empty object and one naming two kinds. Past this check `found` is set, which
    // the dereferences below rely on.
    if (known != 1)
        return {std::nullopt, u"Invalid number of keys found, expected one."_s};
    if (!payload.isObject())
        return {std::nullopt, u"the value of \"%1\" is not an object"_s.arg(caseName(*found))};
    // Whatever the payload holds is ignored for these kinds.
    if (*found != Kind::http)
        return {CalendarLinkFetchError(*found), {}};
    const std::optional<qint64> code = StrictJson::integer(payload.toObject().value(codeKey));
    // The range check keeps the cast to int from changing the value: 2147483648 is refused. It
    // does not test for a plausible HTTP status, so 0 or -1 passes.
    if (!code || *code < std::numeric_limits<int>::min() || *code > std::numeric_limits<int>::max())
        return {std::nullopt, u"the \"http\" error has no integer \"_0\""_s};
    return {http(int(*code)), {}};
}

} // namespace vantory
