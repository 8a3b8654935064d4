/*
 * Splits a URL or relative reference into its parts and converts percent escapes both ways. parse
 * finds the delimiters from scheme to fragment, checks the characters between them and stores each
 * part as a start and a length within the kept text, decoding nothing. host, port and queryItems
 * interpret the parts later, on demand. A misplaced character makes parse return nothing, while
 * escapes that do not form UTF-8 come to light on decoding, where host and queryItems fall back to
 * the raw spelling.
 */
#include "SharedCore/Url.h"

#include "SharedCore/AsciiDigits.h"

namespace vantory {

namespace {

// ASCII only, so a letter such as "é" has to be percent-encoded to get through parse.
bool isAlpha(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool isHex(char16_t c)
{
    return AsciiDigits::hexValue(c) >= 0;
}
bool isUnreserved(char16_t c)
{
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}
// The characters ":", "/", "?", "#", "[", "]" and "@" are left out because parse splits on them.
bool isSubDelim(char16_t c)
{
    switch (c) {
    case u'!':
    case u'$':
    case u'&':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u',':
    case u';':
    case u'=':
        return true;
    default:
        return false;
    }
}
// Once the authority is cut off, ":" and "@" no longer separate anything, so path, query and
// fragment admit them.
bool isPchar(char16_t c)
{
    return isUnreserved(c) || isSubDelim(c) || c == u':' || c == u'@';
}

// Every unit of [from, to) satisfies `allowed`, or is the start of a valid "%XX".
template <typename Allowed> bool validRun(QStringView text, qsizetype from, qsizetype to, Allowed allowed)
{
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%') {
            // Both digits must lie before `to`; otherwise a "%4" at the end of one part would
            // borrow a character from the next.
            if (i + 2 >= to)
                return false;
            if (!isHex(text[i + 1].unicode()) || !isHex(text[i + 2].unicode()))
                return false;
            i += 2;
            continue;
        }
        if (!allowed(c))
            return false;
    }
    return true;
}

} // namespace

std::optional<Url> Url::parse(QStringView text)
{
    Url url;
    url.text_ = text.toString();
    const qsizetype n = text.size();

    // Scheme: letters, digits, "+", "-", "." before the first ":" that comes before any "/?#".
    qsizetype pos = 0;
    // Without a scheme pos stays 0 and the text is read as a relative reference. "a:b" gives the
    // scheme {0, 1} and pos 2, while "a/b:c" stops at the "/" and has none.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u':') {
            if (i == 0)
                return std::nullopt; // ":" with no scheme
            if (!isAlpha(text[0].unicode()))
                return std::nullopt;
            for (qsizetype j = 1; j < i; ++j) {
                const char16_t s = text[j].unicode();
                if (!(isAlpha(s) || isDigit(s) || s == u'+' || s == u'-' || s == u'.'))
                    return std::nullopt;
            }
            url.scheme_ = {0, i};
            pos = i + 1;
            break;
        }
        if (c == u'/' || c == u'?' || c == u'#')
            break;
    }

    // Fragment and query bounds.
    qsizetype fragmentStart = text.indexOf(u'#', pos);
    const qsizetype beforeFragment = fragmentStart < 0 ? n : fragmentStart;
    // The search ends at the "#", so in "p#f?x" the "?" belongs to the fragment. A missing
    // delimiter stays negative, which keeps an absent query apart from an empty one.
    qsizetype queryStart = text.first(beforeFragment).indexOf(u'?', pos);
    const qsizetype hierEnd = queryStart < 0 ? beforeFragment : queryStart;

    qsizetype pathStart = pos;
    if (hierEnd - pos >= 2 && text[pos] == u'/' && text[pos + 1] == u'/') {
        const qsizetype authStart = pos + 2;
        qsizetype authEnd = text.first(hierEnd).indexOf(u'/', authStart);
        if (authEnd < 0)
            authEnd = hierEnd;
        url.authority_ = {authStart, authEnd - authStart};
        qsizetype hostStart = authStart;
        // Splitting at the last "@" leaves an earlier one inside the user info, where the check
        // refuses it: "a@b@h" gives nothing.
        const qsizetype at = text.first(authEnd).lastIndexOf(u'@');
        if (at >= authStart) {
            if (!validRun(text, authStart, at,
                          [](char16_t c) { return isUnreserved(c) || isSubDelim(c) || c == u':'; }))
                return std::nullopt;
            url.userInfo_ = {authStart, at - authStart};
            hostStart = at + 1;
        }
        qsizetype hostEnd = authEnd;
        // Brackets let a host contain ":" without starting a port. The stored range includes them,
        // and after the closing one only a port or the end of the authority may follow.
        if (hostStart < authEnd && text[hostStart] == u'[') {
            const qsizetype close = text.first(authEnd).indexOf(u']', hostStart);
            if (close < 0)
                return std::nullopt;
            for (qsizetype i = hostStart + 1; i < close; ++i) {
                const char16_t c = text[i].unicode();
                if (!(isHex(c) || c == u':' || c == u'.' || isUnreserved(c) || isSubDelim(c)))
                    return std::nullopt;
            }
            hostEnd = close + 1;
            if (hostEnd < authEnd && text[hostEnd] != u':')
                return std::nullopt;
        } else {
            const qsizetype colon = text.first(authEnd).indexOf(u':', hostStart);
            if (colon >= 0)
                hostEnd = colon;
            if (!validRun(text, hostStart, hostEnd, [](char16_t c) { return isUnreserved(c) || isSubDelim(c); }))
                return std::nullopt;
        }
        url.host_ = {hostStart, hostEnd - hostStart};
        // "h:" passes with a port of length 0. The size of the number is left to port().
        if (hostEnd < authEnd) { // ":" port
            const qsizetype portStart = hostEnd + 1;
            for (qsizetype i = portStart; i < authEnd; ++i)
                if (!isDigit(text[i].unicode()))
                    return std::nullopt;
            url.port_ = {portStart, authEnd - portStart};
        }
        // authEnd is at a "/" or at hierEnd, so after an authority the path is either empty or
        // starts with "/".
        pathStart = authEnd;
    }

    if (!validRun(text, pathStart, hierEnd, [](char16_t c) { return isPchar(c) || c == u'/'; }))
        return std::nullopt;
    url.path_ = {pathStart, hierEnd - pathStart};

    const auto queryOrFragment = [](char16_t c) { return isPchar(c) || c == u'/' || c == u'?'; };
    if (queryStart >= 0) {
        if (!validRun(text, queryStart + 1, beforeFragment, queryOrFragment))
            return std::nullopt;
        url.query_ = {queryStart + 1, beforeFragment - queryStart - 1};
    }
    if (fragmentStart >= 0) {
        if (!validRun(text, fragmentStart + 1, n, queryOrFragment))
            return std::nullopt;
        url.fragment_ = {fragmentStart + 1, n - fragmentStart - 1};
    }
    return url;
}

// Brackets come off without decoding, since parse refuses "%" between them. Another host is
// decoded, or returned raw when its bytes are not UTF-8, as with "%FF".
QString Url::host() const
{
    QString raw = rawHost();
    if (raw.startsWith(u'[') && raw.endsWith(u']'))
        return raw.mid(1, raw.size() - 2);
    if (auto decoded = percentDecode(raw))
        return *decoded;
    return raw;
}

std::optional<int> Url::port() const
{
    // A negative start marks a missing port, and a ":" without digits counts the same.
    if (port_.start < 0 || port_.length == 0)
        return std::nullopt;
    bool ok = false;
    const int value = text_.mid(port_.start, port_.length).toInt(&ok);
    // 65535 is the largest port number, so "70000" parses but gives nothing here; a number too
    // long for an int fails in toInt.
    if (!ok || value > 65535)
        return std::nullopt;
    return value;
}

std::optional<QList<Url::QueryItem>> Url::queryItems() const
{
    if (!hasQuery())
        return std::nullopt;
    QList<QueryItem> items;
    const QString q = query();
    // Splitting an empty string would yield one empty item, so an empty query returns its empty
    // list early.
    if (q.isEmpty())
        return items;
    for (QStringView pair : QStringView(q).split(u'&')) {
        // Splitting comes before decoding, so an escaped "&" or "=" stays within its item. The
        // first "=" separates: "a=b=c" gives "a" and "b=c". "a=" assigns an empty value, while "a"
        // assigns none.
        const qsizetype eq = pair.indexOf(u'=');
        QStringView name = eq < 0 ? pair : pair.first(eq);
        QueryItem item;
        item.name = percentDecode(name).value_or(name.toString());
        if (eq >= 0) {
            QStringView value = pair.sliced(eq + 1);
            item.value = percentDecode(value).value_or(value.toString());
        }
        items.append(std::move(item));
    }
    return items;
}

std::optional<QString> Url::percentDecode(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    // Bytes are gathered first and decoded together because one character can span several
    // escapes: "%C3%A9" gives the bytes C3 and A9, a single "é".
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        bytes.append(text.sliced(runStart, i - runStart).toUtf8());
        if (i + 2 >= text.size())
            return std::nullopt;
        const char16_t h = text[i + 1].unicode();
        const char16_t l = text[i + 2].unicode();
        if (!isHex(h) || !isHex(l))
            return std::nullopt;
        bytes.append(char(AsciiDigits::hexValue(h) * 16 + AsciiDigits::hexValue(l)));
        i += 2;
        runStart = i + 1;
    }
    bytes.append(text.sliced(runStart).toUtf8());
    // Strict UTF-8: invalid bytes decode to U+FFFD, which then fails the round trip.
    QString decoded = QString::fromUtf8(bytes);
    // An escaped U+FFFD, "%EF%BF%BD", survives the round trip and is accepted.
    if (decoded.toUtf8() != bytes)
        return std::nullopt;
    return decoded;
}

// Works on UTF-8 bytes, so "é" becomes "%C3%A9". A "%" in the text is escaped as well unless
// `allowed` contains it.
QString Url::percentEncode(QStringView text, QStringView allowed)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    const QByteArray bytes = text.toUtf8();
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const bool alnum = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
        // Without the 0x80 bound, a byte of a longer character could match `allowed` as a Latin-1
        // character: A9, the second byte of "é", would pass for "©".
        if (alnum || (b < 0x80 && allowed.contains(QChar(b)))) {
            out.append(QChar(b));
        } else {
            out.append(u'%');
            out.append(QChar(hex[b >> 4]));
            out.append(QChar(hex[b & 0xF]));
        }
    }
    return out;
}

} // namespace vantory
