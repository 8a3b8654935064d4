#include "LauncherCore/CalendarLinks/Reading/ICSPropertyName.h"

#include "LauncherCore/CalendarLinks/Reading/ICSContentLine.h"

#include <array>
#include <string_view>

namespace vantory::ICSPropertyNames {

namespace {

struct Entry {
    std::string_view ascii;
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

// The known names of each length, by their position in `entries`; 0 ends a list.
constexpr auto candidates = [] {
    std::array<std::array<int, 4>, longest + 1> byLength{};
    for (int i = 1; i < count; ++i) {
        std::array<int, 4>& list = byLength[entries[size_t(i)].ascii.size()];
        size_t at = 0;
        while (list[at] != 0)
            ++at;
        list[at] = i;
    }
    return byLength;
}();

bool isAscii(QByteArrayView text)
{
    for (const char c : text) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QStringView text(ICSPropertyName name)
{
    return entries[size_t(name)].text;
}

ICSPropertyName of(QByteArrayView name)
{
    // No known name is shorter than three or longer than `longest` characters; a non-ASCII
    // name is measured once upper-cased.
    if ((name.size() < 3 || name.size() > longest) && !isAscii(name))
        return of(QStringView(ICSContentLine::upperCased(name)));
    if (name.size() < 3 || name.size() > longest)
        return ICSPropertyName::other;
    char upper[longest];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (uchar(c) >= 0x80)
            return of(QStringView(ICSContentLine::upperCased(name))); // some letters upper-case to ASCII
        upper[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    const std::string_view wanted(upper, size_t(name.size()));
    for (const int i : candidates[size_t(name.size())]) {
        if (i == 0)
            break;
        // Most names differ from a known one of their length in the first letter.
        const std::string_view known = entries[size_t(i)].ascii;
        if (known.front() == wanted.front() && known == wanted)
            return ICSPropertyName(i);
    }
    return ICSPropertyName::other;
}

QString string(ICSPropertyName name)
{
    const QStringView view = text(name);
    return QString::fromRawData(reinterpret_cast<const QChar*>(view.utf16()), view.size());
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
