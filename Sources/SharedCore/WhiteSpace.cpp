#include "SharedCore/WhiteSpace.h"

#include <QChar>

namespace vantory::WhiteSpace {

namespace {

template <typename Predicate> QStringView trimmedView(QStringView text, Predicate isTrimmed)
{
    // Work on code points so that a space outside the BMP (none exist today) or a surrogate pair
    // is never split.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        char32_t c = text[begin].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && begin + 1 < end && text[begin + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[begin], text[begin + 1]);
            width = 2;
        }
        if (!isTrimmed(c))
            break;
        begin += width;
    }
    while (end > begin) {
        char32_t c = text[end - 1].unicode();
        qsizetype width = 1;
        if (QChar::isLowSurrogate(c) && end - 2 >= begin && text[end - 2].isHighSurrogate()) {
            c = QChar::surrogateToUcs4(text[end - 2], text[end - 1]);
            width = 2;
        }
        if (!isTrimmed(c))
            break;
        end -= width;
    }
    return text.sliced(begin, end - begin);
}

template <typename Predicate> QString trimmed(QStringView text, Predicate isTrimmed)
{
    return trimmedView(text, isTrimmed).toString();
}

} // namespace

bool isWhitespace(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhitespaceOrNewline(char32_t c)
{
    return isWhitespace(c) || isLineBreak(c);
}

bool isHorizontalSpace(char32_t c)
{
    return c == U' ' || c == U'\t';
}

QString trimmedWhitespaceAndNewlines(QStringView text)
{
    return trimmed(text, isWhitespaceOrNewline);
}
QString trimmedWhitespace(QStringView text)
{
    return trimmed(text, isWhitespace);
}
QStringView trimmedWhitespaceView(QStringView text)
{
    return trimmedView(text, isWhitespace);
}
QString trimmedHorizontalSpace(QStringView text)
{
    return trimmed(text, isHorizontalSpace);
}

} // namespace vantory::WhiteSpace

namespace vantory {

std::optional<QString> trimmedNonEmpty(QStringView text)
{
    QString result = WhiteSpace::trimmedWhitespaceAndNewlines(text);
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<QString> trimmedNonEmpty(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // Most texts have nothing to trim: hand back the same string instead of a copy. Every
    // white-space character lies in the BMP, so a surrogate unit at either end is not one.
    const QString& value = *text;
    if (!WhiteSpace::isWhitespaceOrNewline(value.front().unicode())
        && !WhiteSpace::isWhitespaceOrNewline(value.back().unicode()))
        return value;
    return trimmedNonEmpty(QStringView(value));
}

} // namespace vantory
