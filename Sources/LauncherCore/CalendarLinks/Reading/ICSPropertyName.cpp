#include "LauncherCore/CalendarLinks/Reading/ICSPropertyName.h"

#include "LauncherCore/CalendarLinks/Reading/ICSContentLine.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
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

// A name of at most `longest` bytes as four words of eight bytes, zero-padded, compared whole.
using Words = std::array<std::uint64_t, longest / 8>;

// The name upper-cased eight bytes at a time, or nothing when a byte is not ASCII: then each
// byte plus 0x1F has its top bit set from "a" up, and plus 0x05 from past "z" up, without a
// carry into the next byte.
std::optional<Words> upperCasedWords(QByteArrayView name)
{
    Words words{};
    std::memcpy(words.data(), name.data(), size_t(name.size()));
    std::uint64_t any = 0;
    for (std::uint64_t& word : words) {
        any |= word;
        const std::uint64_t lower = (word + 0x1F1F1F1F1F1F1F1FULL) & ~(word + 0x0505050505050505ULL);
        word ^= (lower & 0x8080808080808080ULL) >> 2;
    }
    if ((any & 0x8080808080808080ULL) != 0)
        return std::nullopt;
    return words;
}

// The known names as words, made the same way.
const std::array<Words, count> knownWords = [] {
    std::array<Words, count> made{};
    for (int i = 1; i < count; ++i) {
        const std::string_view ascii = entries[size_t(i)].ascii;
        made[size_t(i)] = *upperCasedWords(QByteArrayView(ascii.data(), qsizetype(ascii.size())));
    }
    return made;
}();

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
    const std::optional<Words> words = upperCasedWords(name);
    if (!words)
        return of(QStringView(ICSContentLine::upperCased(name))); // some letters upper-case to ASCII
    for (const int i : candidates[size_t(name.size())]) {
        if (i == 0)
            break;
        if (knownWords[size_t(i)] == *words)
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
