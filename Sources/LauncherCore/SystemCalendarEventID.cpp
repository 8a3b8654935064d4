/*
 * Builds an event identifier as calendar, slash, escaped UID, and takes it apart again. Only the
 * UID is escaped; the calendar identifier is written as it stands.
 */
#include "LauncherCore/SystemCalendarEventID.h"

#include "SharedCore/Url.h"

namespace vantory::SystemCalendarEventID {

namespace {

QString escapedUid(const QString& uid)
{
    if (!uid.contains(u'%') && !uid.contains(u'#') && !uid.contains(u'@') && !uid.endsWith(u'-'))
        return uid;
    QString escaped = uid;
    // The percent sign goes first: later, it would turn the "%23" made from "#" into "%2523".
    escaped.replace(u'%', QStringLiteral("%25"));
    escaped.replace(u'#', QStringLiteral("%23"));
    escaped.replace(u'@', QStringLiteral("%40"));
    // Only a final hyphen is escaped: "a-b-" becomes "a-b%2D".
    if (escaped.endsWith(u'-')) {
        escaped.chop(1);
        escaped.append(QStringLiteral("%2D"));
    }
    return escaped;
}

} // namespace

QString make(const QString& calendarIdentifier, const QString& uid)
{
    return calendarIdentifier + u'/' + escapedUid(uid);
}

std::optional<Parts> parse(QStringView eventIdentifier)
{
    // The first slash splits, so a UID may contain slashes but a calendar identifier may not. Zero
    // means an empty calendar, a negative index no slash.
    const qsizetype slash = eventIdentifier.indexOf(u'/');
    if (slash <= 0)
        return std::nullopt;
    // Every "%" of an escaped UID starts one of the escapes, so a plain percent-decoding undoes them.
    const auto uid = Url::percentDecode(eventIdentifier.sliced(slash + 1));
    if (!uid || uid->isEmpty())
        return std::nullopt;
    return Parts{eventIdentifier.first(slash).toString(), *uid};
}

} // namespace vantory::SystemCalendarEventID
