#pragma once

#include <QStringView>

#include <optional>

namespace vantory::AsciiDigits {

// The number written by `count` ASCII digits starting at `from` (fixed-width date fields);
// nothing when the text is too short or any unit there is not 0-9. Keep `count` below 10.
inline std::optional<int> field(QStringView text, qsizetype from, qsizetype count)
{
    if (from < 0 || count < 1 || from + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The value of one ASCII hexadecimal digit (either case); -1 for any other unit.
inline int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Whether the text is one or more ASCII digits 0-9 and nothing else, of any length.
inline bool all(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The number written by one or more ASCII digits and nothing else (no sign, no spaces), when it is
// at most `limit`; nothing otherwise, overflow included.
inline std::optional<quint64> number(QStringView text, quint64 limit)
{
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        const unsigned digit = u - u'0';
        if (digit > limit || value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace vantory::AsciiDigits
