#include "LauncherCore/CalendarLinks/Reading/ICSPropertyName.h"

#include "LauncherCore/CalendarLinks/Reading/ICSContentLine.h"

#include <array>
#include <cstring>

namespace vantory::ICSPropertyNames {

namespace {

struct Entry {
    const char* ascii;
    QStringView text;
};

constexpr std::array<Entry, count> entries{{
    {"", u""},
    {"UID", u"UID"},
    {"RECURRENCE-ID", u"RECURRENCE-ID"},
    {"STATUS", u"STATUS"},
    {"DTSTART", u"DTSTART"},
    {"DTEND", u"DTEND"},
    {"DURATION", u"DURATION"},
    {"SUMMARY", u"SUMMARY"},
    {"RRULE", u"RRULE"},
    {"RDATE", u"RDATE"},
    {"EXDATE", u"EXDATE"},
    {"TRANSP", u"TRANSP"},
    {"LOCATION", u"LOCATION"},
    {"DESCRIPTION", u"DESCRIPTION"},
    {"URL", u"URL"},
    {"X-GOOGLE-CONFERENCE", u"X-GOOGLE-CONFERENCE"},
    {"X-MICROSOFT-SKYPETEAMSMEETINGURL", u"X-MICROSOFT-SKYPETEAMSMEETINGURL"},
    {"X-MICROSOFT-ONLINEMEETINGURL", u"X-MICROSOFT-ONLINEMEETINGURL"},
    {"ORGANIZER", u"ORGANIZER"},
    {"ATTENDEE", u"ATTENDEE"},
}};

// The longest name in the table.
constexpr qsizetype longest = 32;

} // namespace

QStringView text(ICSPropertyName name)
{
    return entries[size_t(name)].text;
}

ICSPropertyName of(QByteArrayView name)
{
    if (name.size() > longest + 8)
        return ICSPropertyName::other;
    char upper[longest + 8];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (uchar(c) >= 0x80)
            return of(QStringView(ICSContentLine::upperCased(name))); // some letters upper-case to ASCII
        upper[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    if (name.size() > longest)
        return ICSPropertyName::other;
    for (int i = 1; i < count; ++i) {
        const Entry& entry = entries[size_t(i)];
        if (qsizetype(std::strlen(entry.ascii)) == name.size() && std::memcmp(entry.ascii, upper, size_t(name.size())) == 0)
            return ICSPropertyName(i);
    }
    return ICSPropertyName::other;
}

ICSPropertyName of(QStringView upperName)
{
    for (int i = 1; i < count; ++i) {
        if (entries[size_t(i)].text == upperName)
            return ICSPropertyName(i);
    }
    return ICSPropertyName::other;
}

} // namespace vantory::ICSPropertyNames
