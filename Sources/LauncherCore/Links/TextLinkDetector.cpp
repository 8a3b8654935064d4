#include "LauncherCore/Links/TextLinkDetector.h"

#include "LauncherCore/Links/MeetingPlatforms.h"

#include <QChar>
#include <QSet>

#include <array>
#include <bitset>
#include <utility>

namespace vantory {

namespace {

bool isAsciiAlpha(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isAsciiAlnum(QChar c)
{
    return isAsciiAlpha(c) || isAsciiDigit(c);
}
bool isSchemeChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'+' || c == u'.' || c == u'-';
}
bool isHostChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'-' || c == u'.';
}
bool isLocalPartChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}

// The code point at `index` and the number of units it takes.
char32_t codePointAt(QStringView text, qsizetype index, qsizetype& width)
{
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        width = 2;
        return QChar::surrogateToUcs4(c, text[index + 1]);
    }
    width = 1;
    return c.unicode();
}

// Whether a character can be part of a link as people write them: printable ASCII but the
// characters that never appear unescaped in a link, and letters, digits and marks of any script.
bool isLinkCodePoint(char32_t c)
{
    if (c < 0x80) {
        if (c <= 0x20 || c == 0x7F)
            return false;
        switch (c) {
        case U'"':
        case U'<':
        case U'>':
        case U'\\':
        case U'^':
        case U'`':
        case U'{':
        case U'|':
        case U'}':
            return false;
        default:
            return true;
        }
    }
    if (c < 0x10000) {
        // Asked for every unit of a text: look the answer up.
        static const std::bitset<0x10000> table = [] {
            std::bitset<0x10000> bits;
            for (char32_t u = 0x80; u < 0x10000; ++u)
                bits[u] = QChar::isLetterOrNumber(u) || QChar::isMark(u);
            return bits;
        }();
        return table[c];
    }
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// A character before a host name or an e-mail address that makes it the tail of a longer word or
// link ("a/b.com/c", "x.www.example.com") rather than a link of its own.
bool continuesWord(QChar c)
{
    return c.isLetterOrNumber() || QStringView(u"-._~%+@/=&?#$").contains(c);
}

// The last labels that make a bare host name ("zoom.us/j/1", written without "http://" or "www.")
// a link; the platform table's own ones are added. Without such a list "Main.Hall/West" would
// become a link. Two-letter country domains are taken as they come.
const QSet<QString>& bareHostTopLevelDomains()
{
    static const QSet<QString> domains = [] {
        QSet<QString> set;
        for (const char16_t* domain :
             {u"com",   u"net",   u"org",    u"edu",  u"gov",  u"mil",    u"int",    u"info", u"biz",  u"app",
              u"dev",   u"cloud", u"online", u"site", u"tech", u"link",   u"live",   u"page", u"team", u"meet",
              u"video", u"chat",  u"zone",   u"town", u"work", u"events", u"global", u"xyz"})
            set.insert(QString::fromUtf16(domain));
        for (const PlatformDescriptor& row : MeetingPlatforms::descriptors())
            for (const QString& domain : row.domains)
                set.insert(domain.section(u'.', -1));
        return set;
    }();
    return domains;
}

// Dot-separated labels of letters, digits and hyphens (none empty, none starting or ending in
// "-"), at least `minimumLabels` of them, the last one of two or more letters.
bool isHostName(QStringView host, int minimumLabels, bool knownTopLevelDomainOnly)
{
    int labels = 0;
    QStringView last;
    qsizetype labelStart = 0;
    for (qsizetype i = 0; i <= host.size(); ++i) {
        if (i < host.size() && host[i] != u'.')
            continue;
        const QStringView label = host.sliced(labelStart, i - labelStart);
        if (label.isEmpty() || label.front() == u'-' || label.back() == u'-')
            return false;
        ++labels;
        last = label;
        labelStart = i + 1;
    }
    if (labels < minimumLabels || last.size() < 2)
        return false;
    for (const QChar c : last)
        if (!isAsciiAlpha(c))
            return false;
    return !knownTopLevelDomainOnly || last.size() == 2
           || bareHostTopLevelDomains().contains(last.toString().toLower());
}

// The text as URL syntax: characters that may not stand unescaped in a URL (non-ASCII letters,
// a stray "%", a second "#", brackets outside the host) are percent-encoded, as a browser would.
std::optional<Url> derivedUrl(QStringView prefix, QStringView link)
{
    QString text;
    text.reserve(prefix.size() + link.size());
    text.append(prefix).append(link);
    const qsizetype colon = text.indexOf(u':');
    qsizetype authorityStart = -1;
    qsizetype authorityEnd = -1;
    if (colon >= 0 && QStringView(text).sliced(colon + 1).startsWith(u"//")) {
        authorityStart = colon + 3;
        authorityEnd = authorityStart;
        while (authorityEnd < text.size() && !QStringView(u"/?#").contains(text[authorityEnd]))
            ++authorityEnd;
    }
    const auto isHex = [](QChar c) { return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };

    QString out;
    out.reserve(text.size());
    bool inFragment = false;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype width = 1;
        const char32_t c = codePointAt(text, i, width);
        bool keep = false;
        if (c < 0x80) {
            const QChar ch = QChar(char16_t(c));
            if (isAsciiAlnum(ch) || QStringView(u"-._~!$&'()*+,;=:/?@").contains(ch))
                keep = true;
            else if (c == U'%')
                keep = i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
            else if (c == U'#')
                keep = !std::exchange(inFragment, true);
            else if (c == U'[' || c == U']')
                keep = i >= authorityStart && i < authorityEnd;
        }
        if (keep)
            out.append(text[i]);
        else
            out.append(Url::percentEncode(QStringView(text).sliced(i, width), u""));
        i += width;
    }
    return Url::parse(out);
}

enum class LinkKind { scheme, www, bareHost, email };

struct Candidate {
    qsizetype start = -1; // -1: none
    qsizetype end = -1;
    bool exists() const { return start >= 0; }
};

// The links of one run of link characters (a "word" of the text).
class RunScanner {
public:
    RunScanner(QStringView text, qsizetype runStart, qsizetype runEnd)
        : text_(text),
          run_(text.first(runEnd)),
          runStart_(runStart),
          runEnd_(runEnd)
    {
    }

    bool scan(const LinkDetecting::MatchHandler& onMatch) const
    {
        constexpr std::array kinds{LinkKind::scheme, LinkKind::www, LinkKind::bareHost, LinkKind::email};
        std::array<Candidate, kinds.size()> next;
        std::array<bool, kinds.size()> searched{};
        qsizetype from = runStart_;
        while (from < runEnd_) {
            // The earliest start wins; a kind's candidate is searched again only once an earlier
            // link has swallowed it, so the run is not searched over and over.
            std::optional<size_t> best;
            for (size_t k = 0; k < kinds.size(); ++k) {
                if (!searched[k] || (next[k].exists() && next[k].start < from)) {
                    next[k] = find(kinds[k], from);
                    searched[k] = true;
                }
                if (next[k].exists() && (!best || next[k].start < next[*best].start))
                    best = k;
            }
            if (!best)
                return true;
            const Candidate found = next[*best];
            const QStringView link = text_.sliced(found.start, found.end - found.start);
            std::optional<Url> url;
            switch (kinds[*best]) {
            case LinkKind::scheme:
                url = derivedUrl(u"", link);
                break;
            case LinkKind::www:
            case LinkKind::bareHost:
                url = derivedUrl(u"http://", link);
                break;
            case LinkKind::email:
                url = derivedUrl(u"mailto:", link);
                break;
            }
            if (!onMatch(LinkMatch{found.start, found.end - found.start, std::move(url)}))
                return false;
            from = found.end;
        }
        return true;
    }

private:
    Candidate find(LinkKind kind, qsizetype from) const
    {
        switch (kind) {
        case LinkKind::scheme:
            return findSchemeLink(from);
        case LinkKind::www:
            return findWwwLink(from);
        case LinkKind::bareHost:
            return findBareHostLink(from);
        case LinkKind::email:
            return findEmailAddress(from);
        }
        return {};
    }

    bool isBoundary(qsizetype start) const { return start == runStart_ || !continuesWord(text_[start - 1]); }

    // The start of the characters of a class that end just before `index`, no further back than `limit`.
    template <typename Predicate> qsizetype walkBack(qsizetype index, qsizetype limit, Predicate inClass) const
    {
        while (index > limit && inClass(text_[index - 1]))
            --index;
        return index;
    }

    // The end of the characters of a class that start at `index`, within the run.
    template <typename Predicate> qsizetype walkForward(qsizetype index, Predicate inClass) const
    {
        while (index < runEnd_ && inClass(text_[index]))
            ++index;
        return index;
    }

    // "scheme://" and at least one character that is not trailing punctuation.
    Candidate findSchemeLink(qsizetype from) const
    {
        for (qsizetype searchFrom = from;;) {
            const qsizetype separator = run_.indexOf(u"://", searchFrom);
            if (separator < 0)
                return {};
            searchFrom = separator + 1;
            qsizetype start = walkBack(separator, from, isSchemeChar);
            while (start < separator && !isAsciiAlpha(text_[start]))
                ++start;
            if (separator - start < 2)
                continue;
            const qsizetype end = trimmedEnd(start, runEnd_, separator + 3);
            if (end > separator + 3)
                return {start, end};
        }
    }

    // "www." and a host name of three or more labels, then an optional port and path.
    Candidate findWwwLink(qsizetype from) const
    {
        for (qsizetype searchFrom = from;;) {
            const qsizetype start = run_.indexOf(u"www.", searchFrom, Qt::CaseInsensitive);
            if (start < 0)
                return {};
            searchFrom = start + 1;
            if (!isBoundary(start))
                continue;
            qsizetype hostEnd = walkForward(start, isHostChar);
            const qsizetype walked = hostEnd;
            while (hostEnd > start && text_[hostEnd - 1] == u'.') // a full stop after the name ends the sentence
                --hostEnd;
            if (!isHostName(text_.sliced(start, hostEnd - start), 3, false))
                continue;
            return {start, hostEnd == walked ? endAfterHost(start, hostEnd) : hostEnd};
        }
    }

    // A host name of two or more labels with a known last label, directly followed by a path.
    Candidate findBareHostLink(qsizetype from) const
    {
        for (qsizetype searchFrom = from;;) {
            const qsizetype slash = run_.indexOf(u'/', searchFrom);
            if (slash < 0)
                return {};
            searchFrom = slash + 1;
            qsizetype hostEnd = slash;
            const qsizetype portStart = walkBack(slash, from, isAsciiDigit);
            if (portStart < slash && portStart - 1 > from && text_[portStart - 1] == u':')
                hostEnd = portStart - 1;
            const qsizetype start = walkBack(hostEnd, from, isHostChar);
            if (start == hostEnd || !isBoundary(start))
                continue;
            if (!isHostName(text_.sliced(start, hostEnd - start), 2, true))
                continue;
            return {start, trimmedEnd(start, runEnd_, slash + 1)};
        }
    }

    // local-part "@" domain of two or more labels.
    Candidate findEmailAddress(qsizetype from) const
    {
        for (qsizetype searchFrom = from;;) {
            const qsizetype at = run_.indexOf(u'@', searchFrom);
            if (at < 0)
                return {};
            searchFrom = at + 1;
            qsizetype start = walkBack(at, from, isLocalPartChar);
            while (start < at && text_[start] == u'.')
                ++start;
            if (start == at || !isBoundary(start))
                continue;
            qsizetype end = walkForward(at + 1, isHostChar);
            while (end > at + 1 && (text_[end - 1] == u'.' || text_[end - 1] == u'-'))
                --end;
            if (!isHostName(text_.sliced(at + 1, end - at - 1), 2, false))
                continue;
            return {start, end};
        }
    }

    // After a "www." host: a port and then a path, query or fragment run to the end of the word.
    qsizetype endAfterHost(qsizetype start, qsizetype hostEnd) const
    {
        qsizetype end = hostEnd;
        if (end < runEnd_ && text_[end] == u':') {
            const qsizetype digits = walkForward(end + 1, isAsciiDigit);
            if (digits > end + 1)
                end = digits;
        }
        if (end < runEnd_ && QStringView(u"/?#").contains(text_[end]))
            return trimmedEnd(start, runEnd_, end + 1);
        return end;
    }

    // `end` without trailing punctuation and without closing brackets that close nothing inside
    // [start, end), never below `floor`. One count up front keeps this linear.
    qsizetype trimmedEnd(qsizetype start, qsizetype end, qsizetype floor) const
    {
        qsizetype openRound = 0, closeRound = 0, openSquare = 0, closeSquare = 0;
        for (qsizetype i = start; i < end; ++i) {
            switch (text_[i].unicode()) {
            case u'(':
                ++openRound;
                break;
            case u')':
                ++closeRound;
                break;
            case u'[':
                ++openSquare;
                break;
            case u']':
                ++closeSquare;
                break;
            default:
                break;
            }
        }
        while (end > floor) {
            const QChar c = text_[end - 1];
            if (QStringView(u".,;:!?'*").contains(c)) {
                --end;
            } else if (c == u')' && closeRound > openRound) {
                --closeRound;
                --end;
            } else if (c == u']' && closeSquare > openSquare) {
                --closeSquare;
                --end;
            } else {
                break;
            }
        }
        return end;
    }

    QStringView text_;
    QStringView run_; // the text up to the run's end, so that searches stop there
    qsizetype runStart_;
    qsizetype runEnd_;
};

} // namespace

void TextLinkDetector::enumerateMatches(QStringView text, const MatchHandler& onMatch,
                                        const ProgressHandler& onProgress) const
{
    const qsizetype n = text.size();
    qsizetype position = 0;
    qsizetype reported = 0;
    while (position < n) {
        qsizetype width = 1;
        while (position < n && !isLinkCodePoint(codePointAt(text, position, width)))
            position += width;
        const qsizetype runStart = position;
        while (position < n && isLinkCodePoint(codePointAt(text, position, width)))
            position += width;
        if (position > runStart && !RunScanner(text, runStart, position).scan(onMatch))
            return;
        if (onProgress) {
            for (; reported + progressInterval <= position; reported += progressInterval)
                if (!onProgress())
                    return;
        }
    }
}

} // namespace vantory
