#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vantory::WhiteSpace {

// The character sets that trimming uses. They differ on purpose; pick the one the rule names.
//  - isWhitespaceOrNewline: Unicode spaces (category Zs), tab, and the line breaks
//    U+000A-U+000D, U+0085, U+2028, U+2029.
//  - isWhitespace: Unicode spaces (category Zs) and tab; line breaks are kept.
//  - isHorizontalSpace: only " " and tab, as iCalendar values use them.
//  - isLineBreak: the line breaks alone (U+000A-U+000D, U+0085, U+2028, U+2029).
bool isWhitespaceOrNewline(char32_t c);
bool isWhitespace(char32_t c);
bool isHorizontalSpace(char32_t c);
bool isLineBreak(char32_t c);

QString trimmedWhitespaceAndNewlines(QStringView text);
QString trimmedWhitespace(QStringView text);
// As trimmedWhitespace, without copying: a view into `text`.
QStringView trimmedWhitespaceView(QStringView text);
QString trimmedHorizontalSpace(QStringView text);

} // namespace vantory::WhiteSpace

namespace vantory {

// The text without white space and line breaks at either end, or nothing when that leaves it empty.
std::optional<QString> trimmedNonEmpty(QStringView text);
// As above; a text with nothing to trim comes back as itself, sharing its storage.
std::optional<QString> trimmedNonEmpty(const std::optional<QString>& text);
// The meeting model's name for the same rule: blank or absent gives nothing.
inline std::optional<QString> nilIfBlank(const std::optional<QString>& text)
{
    return trimmedNonEmpty(text);
}

} // namespace vantory
