/*
 * Translates the ROLE and PARTSTAT texts of calendar data into participant enums and escapes UIDs
 * for use inside identifiers. Both lookups compare the whole upper-cased text, so a value with
 * stray spaces falls through to unknown, just as a missing one does.
 */
#include "LauncherCore/Calendars/CalendarEventRules.h"

namespace vantory::CalendarEventRules {

using namespace Qt::StringLiterals;

MeetingParticipant::Role role(const std::optional<QString>& roleParameter)
{
    using Role = MeetingParticipant::Role;
    if (!roleParameter)
        return Role::unknown;
    const QString text = roleParameter->toUpper();
    if (text == u"CHAIR")
        return Role::organizer;
    if (text == u"REQ-PARTICIPANT")
        return Role::attendee;
    if (text == u"OPT-PARTICIPANT")
        return Role::optional;
    return Role::unknown;
}

MeetingParticipant::Status status(const std::optional<QString>& partstat)
{
    using Status = MeetingParticipant::Status;
    if (!partstat)
        return Status::unknown;
    const QString value = partstat->toUpper();
    if (value == u"ACCEPTED")
        return Status::accepted;
    if (value == u"TENTATIVE")
        return Status::tentative;
    if (value == u"DECLINED")
        return Status::declined;
    if (value == u"NEEDS-ACTION")
        return Status::pending;
    if (value == u"DELEGATED")
        return Status::delegated;
    return Status::unknown;
}

QString idSafeUID(const QString& uid)
{
    // Nothing to escape returns the text untouched.
    if (!uid.contains(u'%') && !uid.contains(u'#') && !uid.contains(u'@') && !uid.endsWith(u'-'))
        return uid;
    // "%" first, so that the escapes written next are not escaped again.
    QString escaped = uid;
    escaped.replace(u'%', u"%25"_s);
    escaped.replace(u'#', u"%23"_s);
    escaped.replace(u'@', u"%40"_s);
    // Only the last hyphen matters, so inner ones stay: "a%b-c@d-" becomes "a%25b-c@d-", then
    // "a%25b-c%40d-", and ends as "a%25b-c%40d%2D".
    if (escaped.endsWith(u'-')) {
        escaped.chop(1);
        escaped.append(u"%2D"_s);
    }
    return escaped;
}

} // namespace vantory::CalendarEventRules
