/*
 * Cuts one logical iCalendar line into views of its name, parameters and value, and makes strings
 * of them only when a caller asks. `split` builds the object, so the name is not empty afterwards,
 * and the views point into the caller's bytes, which must outlive it. `toProperty` decodes the
 * views, either directly or through the tables of a cache, where a repeated text returns the
 * result made the first time. Trimming and upper-casing are shared by names, parameter keys and
 * BEGIN/END values, so all of them compare alike.
 */
#include "LauncherCore/CalendarLinks/Reading/ICSContentLine.h"

#include "LauncherCore/CalendarLinks/Reading/ICSByteSearch.h"
#include "LauncherCore/CalendarLinks/Reading/ICSLineCache.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "SharedCore/WhiteSpace.h"

#include <cstring>

namespace vantory {

namespace {

// The end of the quoted run whose opening quote is at `quote`: just past its closing quote, or
// -1 when it never closes.
qsizetype afterQuoted(const char* data, qsizetype quote, qsizetype n)
{
    // A quote in the last byte leaves a length of zero, which finds nothing and gives -1.
    const void* close = std::memchr(data + quote + 1, '"', size_t(n - quote - 1));
    return close ? static_cast<const char*>(close) - data + 1 : -1;
}

// Position of the first `wanted` byte that is not inside double quotes, or -1. Every quote
// toggles the state; the scan starts outside quotes.
template <char Wanted> qsizetype findUnquoted(QByteArrayView text)
{
    const char* data = text.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0;;) {
        // Stopping at quotes as well lets a whole quoted run be jumped: in `A="x;y";B=1` the
        // search for ";" stops at 2, resumes at 7 and answers 7.
        i = ICSByteSearch::findFirstOf<Wanted, '"'>(data, i, n);
        if (i == n)
            return -1;
        if (data[i] == Wanted)
            return i;
        if ((i = afterQuoted(data, i, n)) < 0)
            return -1;
    }
}

bool isAscii(QByteArrayView text)
{
    for (const char c : text) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// The code point whose UTF-8 sequence spans exactly [begin, end), or U+FFFD.
char32_t codePoint(QByteArrayView text, qsizetype begin, qsizetype end)
{
    const QString decoded = QString::fromUtf8(text.sliced(begin, end - begin));
    const QList<uint> scalars = decoded.toUcs4();
    return scalars.size() == 1 ? char32_t(scalars.first()) : U'\uFFFD';
}

// Values that differ from event to event: looking them up in the cache would only fill it.
bool isUniquePerEvent(const QString& name)
{
    // The comparison is exact, so the name must already be upper-cased.
    return name == u"UID" || name == u"DTSTAMP" || name == u"CREATED" || name == u"LAST-MODIFIED";
}

bool isContinuationByte(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

} // namespace

std::optional<ICSContentLine> ICSContentLine::split(QByteArrayView line)
{
    // One pass finds the first unquoted ":" and the first unquoted ";" before it.
    const char* data = line.data();
    const qsizetype n = line.size();
    qsizetype semicolon = -1;
    qsizetype colon = 0;
    for (;;) {
        // Once a ";" is known, later ones no longer stop the search. `DTSTART;TZID="a:b":2024`
        // gives semicolon 7 and, with the quoted colon jumped, colon 18: name `DTSTART`,
        // parameters `TZID="a:b"`, value `2024`.
        colon = semicolon < 0 ? ICSByteSearch::findFirstOf<':', ';', '"'>(data, colon, n)
                              : ICSByteSearch::findFirstOf<':', '"'>(data, colon, n);
        if (colon == n)
            return std::nullopt;
        if (data[colon] == ':')
            break;
        if (data[colon] == ';') {
            if (semicolon < 0)
                semicolon = colon;
            ++colon;
        } else if ((colon = afterQuoted(data, colon, n)) < 0) {
            return std::nullopt;
        }
    }
    const QByteArrayView head = line.first(colon);
    const QByteArrayView value = line.sliced(colon + 1);
    const QByteArrayView name = trimmedHorizontalSpace(semicolon < 0 ? head : head.first(semicolon));
    if (name.isEmpty())
        return std::nullopt;
    // Without a ";" the view is null, not merely empty, and `toProperty` tests for exactly that.
    // `X;:1` has an empty but non-null view, which parses to an empty map.
    const QByteArrayView parameters = semicolon < 0 ? QByteArrayView() : head.sliced(semicolon + 1);
    return ICSContentLine(name, parameters, value);
}

// Reads the first byte unchecked, so the name must not be empty; `split` guarantees that for its
// own lines.
ICSContentLine::Kind ICSContentLine::kindOf(QByteArrayView name)
{
    // Upper-casing maps each character on its own, so a name that begins with an ASCII letter
    // other than b or e is neither, whatever follows.
    if (const uchar first = uchar(name.front()); first < 0x80 && (first | 0x20) != 'b' && (first | 0x20) != 'e')
        return Kind::property;
    const qsizetype n = name.size();
    // ASCII names of these two lengths are compared in a local buffer, without making a string. A
    // non-ASCII byte leaves the loop with `i` below `n`, so neither return is taken and the full
    // conversion below decides.
    if (n == 3 || n == 5) {
        char upper[5];
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char c = name[i];
            if (uchar(c) >= 0x80)
                break;
            upper[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        }
        if (i == n && n == 5)
            return std::memcmp(upper, "BEGIN", 5) == 0 ? Kind::begin : Kind::property;
        if (i == n)
            return std::memcmp(upper, "END", 3) == 0 ? Kind::end : Kind::property;
    } else if (isAscii(name)) {
        return Kind::property;
    }
    // Some non-ASCII letters upper-case to ASCII (dotless i, long s).
    const QString upper = upperCased(name);
    // "begin" written with a dotless i is six bytes long, yet upper-cases to BEGIN, so byte length
    // cannot rule out a non-ASCII name.
    return upper == u"BEGIN" ? Kind::begin : upper == u"END" ? Kind::end : Kind::property;
}

QString ICSContentLine::upperCasedTrimmedValue(ICSLineCache* cache) const
{
    const QByteArrayView trimmed = trimmedHorizontalSpace(value_);
    // Property names and parameter keys use this table too, and a hit returns whatever the first
    // caller made, so every maker passed to `names` has to be `upperCased`.
    return cache ? cache->names.get(trimmed, upperCased) : upperCased(trimmed);
}

ICSProperty ICSContentLine::toProperty(ICSLineCache* cache) const
{
    ICSProperty property;
    if (!cache) {
        property.name = upperCased(name_);
        property.value = QString::fromUtf8(value_);
        if (!parameters_.isNull())
            property.parameters = parseParameters(parameters_, nullptr);
        return property;
    }
    // The name comes first because the choice below tests its upper-cased form.
    property.name = cache->names.get(name_, upperCased);
    if (value_.size() <= ICSLineCache::maxValueBytes && !isUniquePerEvent(property.name))
        property.value = cache->values.get(value_, [](QByteArrayView v) { return QString::fromUtf8(v); });
    else
        property.value = QString::fromUtf8(value_);
    if (!parameters_.isNull())
        property.parameters = cachedParameters(*cache);
    return property;
}

// The given name is used without comparing it to `name_`, and `shareValue` replaces the test by
// name; the size limit still applies.
ICSProperty ICSContentLine::toProperty(QString upperName, ICSLineCache& cache, bool shareValue) const
{
    ICSProperty property;
    property.name = std::move(upperName);
    if (shareValue && value_.size() <= ICSLineCache::maxValueBytes)
        property.value = cache.values.get(value_, [](QByteArrayView v) { return QString::fromUtf8(v); });
    else
        property.value = QString::fromUtf8(value_);
    if (!parameters_.isNull())
        property.parameters = cachedParameters(cache);
    return property;
}

QMap<QString, QString> ICSContentLine::cachedParameters(ICSLineCache& cache) const
{
    // Long parameter texts are rarely repeated: parse them without keeping them.
    if (parameters_.size() > ICSLineCache::maxParametersBytes)
        return parseParameters(parameters_, &cache);
    // `get` holds on to its slot position while the maker runs, so the maker must not insert into
    // `parameters`. Parsing touches only `names`.
    return cache.parameters.get(parameters_, [&cache](QByteArrayView p) { return parseParameters(p, &cache); });
}

// Pieces without "=" or with an empty key are dropped, and a repeated key keeps its last value. An
// unclosed quote makes the remaining text one piece. `tzid="a;b";x=1` gives TZID → `a;b` and X →
// `1`.
QMap<QString, QString> ICSContentLine::parseParameters(QByteArrayView parameters, ICSLineCache* cache)
{
    QMap<QString, QString> result;
    QByteArrayView rest = parameters;
    for (bool more = true; more;) {
        const qsizetype end = findUnquoted<';'>(rest);
        const QByteArrayView piece = end < 0 ? rest : rest.first(end);
        more = end >= 0;
        if (more)
            rest = rest.sliced(end + 1);
        const qsizetype equals = piece.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArrayView key = trimmedHorizontalSpace(piece.first(equals));
        if (key.isEmpty())
            continue;
        QByteArrayView raw = piece.sliced(equals + 1);
        // The size test keeps a lone quote from counting as both opening and closing, which would
        // ask for a slice of length -1.
        if (raw.size() > 1 && raw.front() == '"' && raw.back() == '"')
            raw = raw.sliced(1, raw.size() - 2);
        QString decoded = QString::fromUtf8(raw);
        // Escapes are decoded after the enclosing quotes are gone, so a quote that comes from `^'`
        // stays in the value.
        if (raw.contains('^'))
            decoded = ICSParser::decodeParameterEscapes(decoded);
        result.insert(cache ? cache->names.get(key, upperCased) : upperCased(key), decoded);
    }
    return result;
}

QByteArrayView ICSContentLine::trimmedHorizontalSpace(QByteArrayView text)
{
    // Nearly every text begins and ends with ASCII that is not white space.
    const auto plain = [](char c) { return uchar(c) < 0x80 && c != ' ' && c != '\t'; };
    if (text.isEmpty() || (plain(text.front()) && plain(text.back())))
        return text;
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const uchar c = uchar(text[begin]);
        if (c < 0x80) {
            if (c != ' ' && c != '\t')
                break;
            ++begin;
            continue;
        }
        // Takes a lead byte with its continuation bytes as one character: a no-break space, C2 A0,
        // is trimmed as two bytes or not at all.
        qsizetype next = begin + 1;
        while (next < end && isContinuationByte(text[next]))
            ++next;
        if (!WhiteSpace::isWhitespace(codePoint(text, begin, next)))
            break;
        begin = next;
    }
    while (end > begin) {
        const uchar c = uchar(text[end - 1]);
        if (c < 0x80) {
            if (c != ' ' && c != '\t')
                break;
            --end;
            continue;
        }
        // Steps back to the lead byte, over four bytes at most, the longest UTF-8 sequence, and
        // never past `begin`.
        qsizetype start = end - 1;
        while (start > begin && isContinuationByte(text[start]) && end - start < 4)
            --start;
        if (!WhiteSpace::isWhitespace(codePoint(text, start, end)))
            break;
        end = start;
    }
    return text.sliced(begin, end - begin);
}

QString ICSContentLine::upperCased(QByteArrayView utf8)
{
    // Outside ASCII, upper-casing can change the length (ß becomes SS), so only pure ASCII can
    // fill a string sized by its bytes.
    if (!isAscii(utf8))
        return QString::fromUtf8(utf8).toUpper();
    QString out(utf8.size(), Qt::Uninitialized);
    char16_t* target = reinterpret_cast<char16_t*>(out.data());
    for (const char c : utf8)
        *target++ = char16_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

} // namespace vantory
