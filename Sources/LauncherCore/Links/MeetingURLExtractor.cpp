#include "LauncherCore/Links/MeetingURLExtractor.h"

#include "LauncherCore/Links/IcuRegex.h"
#include "LauncherCore/Links/MeetingPlatforms.h"
#include "LauncherCore/Links/TextLinkDetector.h"
#include "SharedCore/Graphemes.h"
#include "SharedCore/WhiteSpace.h"

#include <algorithm>
#include <bitset>

namespace vantory::MeetingURLExtractor {

namespace {

// Outlook's link protection, in its commercial and in its government cloud.
const QString& safeLinksDomain()
{
    static const QString domain =
        QStringLiteral(R"((?:safelinks\.protection\.outlook\.com|safelinks\.protection\.office365\.us))");
    return domain;
}

const IcuRegex& leadingSchemePattern()
{
    static const IcuRegex pattern(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9+.-]*:(?://)?)"));
    return pattern;
}

const IcuRegex& safeLinksHost()
{
    static const IcuRegex pattern(QStringLiteral(R"((?:[A-Za-z0-9-]+\.)+)") + safeLinksDomain(), Qt::CaseInsensitive);
    return pattern;
}

// The start of a safe link run together with the link before it, but not of one that is the value
// of a query parameter ("?u=https://…safelinks…").
const IcuRegex& joinedLinkPattern()
{
    static const IcuRegex pattern(QStringLiteral(R"((?<![?&][A-Za-z0-9_.-]{1,32}=)https?://(?:[A-Za-z0-9-]+\.)+)")
                                      + safeLinksDomain(),
                                  Qt::CaseInsensitive);
    return pattern;
}

// The patterns of safe links are tried only on text that holds this word.
bool mentionsSafeLinks(QStringView text)
{
    return text.contains(u"safelinks", Qt::CaseInsensitive);
}

bool isUnwrappedPlatform(MeetingPlatform platform)
{
    return platform == MeetingPlatform::teams || platform == MeetingPlatform::zoom || platform == MeetingPlatform::meet
           || platform == MeetingPlatform::webex;
}

bool isWebScheme(const QString& lowerCaseScheme)
{
    return lowerCaseScheme == u"http" || lowerCaseScheme == u"https";
}

// Whether a query item's name, decoded as Url::queryItems decodes it, is "url". Only a name of
// at most nine units ("%75%72%6C") can be, so no other is decoded.
bool isWrappedLinkName(QStringView name)
{
    if (name == u"url")
        return true;
    if (name.size() > 9 || !name.contains(u'%'))
        return false;
    return Url::percentDecode(name) == u"url";
}

// The value of the first query item named "url", decoded as Url::queryItems decodes it (as
// written when it cannot be); nothing when there is no such item or it has no value. An event's
// own link has no length limit, so the other items are only split off, never decoded.
std::optional<QString> wrappedLink(const Url& url)
{
    if (!url.hasQuery())
        return std::nullopt;
    const QString query = url.query();
    for (qsizetype start = 0; start <= query.size();) {
        qsizetype end = query.indexOf(u'&', start);
        if (end < 0)
            end = query.size();
        const QStringView pair = QStringView(query).sliced(start, end - start);
        const qsizetype equals = pair.indexOf(u'=');
        if (isWrappedLinkName(equals < 0 ? pair : pair.first(equals))) {
            if (equals < 0)
                return std::nullopt;
            const QStringView value = pair.sliced(equals + 1);
            return Url::percentDecode(value).value_or(value.toString());
        }
        start = end + 1;
    }
    return std::nullopt;
}

// The first `characterLimit` characters, and no more than `unitLimit` units of them: one
// character can be a base with any number of combining marks. A text of no more units than the
// character limit has no more characters.
QString limitedText(QStringView text)
{
    if (text.size() <= characterLimit)
        return text.toString();
    if (text.size() > unitLimit) {
        qsizetype end = unitLimit;
        if (text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
            --end; // a pair stays whole
        text = text.first(end);
    }
    return Graphemes::prefix(text, characterLimit);
}

bool isTokenSeparator(char32_t c)
{
    const bool whitespace =
        c < 0x10000 ? !QChar::isSurrogate(c) && isWhitespace(char16_t(c)) : WhiteSpace::isWhitespaceOrNewline(c);
    return whitespace || c == U'|' || c == U'<' || c == U'>' || c == U'[' || c == U']' || c == U'(' || c == U')';
}

// A token written in a platform's own scheme, or nothing. Something has to follow the scheme:
// "Zoom:" or "Tel:" in front of a description is a label, not a link.
std::optional<Url> knownSchemeURL(QStringView token)
{
    while (!token.isEmpty() && QStringView(u".,;").contains(token.front()))
        token = token.sliced(1);
    while (!token.isEmpty() && QStringView(u".,;").contains(token.back()))
        token.chop(1);
    qsizetype schemeStart = 0;
    while (schemeStart < token.size() && token[schemeStart] == u':')
        ++schemeStart;
    const qsizetype colon = token.indexOf(u':', schemeStart);
    if (colon < 0 || !knownSchemes().contains(token.sliced(schemeStart, colon - schemeStart).toString().toLower()))
        return std::nullopt;
    QStringView rest = token.sliced(colon + 1);
    while (!rest.isEmpty() && rest.front() == u'/')
        rest = rest.sliced(1);
    if (rest.isEmpty())
        return std::nullopt;
    return Url::parse(token);
}

std::optional<Url> detectKnownSchemeInLimitedText(QStringView units)
{
    qsizetype tokenStart = 0;
    for (qsizetype i = 0; i <= units.size();) {
        qsizetype width = 1;
        char32_t c = U' '; // the text's end closes the last token
        if (i < units.size()) {
            c = units[i].unicode();
            if (units[i].isHighSurrogate() && i + 1 < units.size() && units[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(units[i], units[i + 1]);
                width = 2;
            }
        }
        if (isTokenSeparator(c)) {
            if (i > tokenStart) {
                if (std::optional<Url> url = knownSchemeURL(units.sliced(tokenStart, i - tokenStart)))
                    return url;
            }
            tokenStart = i + width;
        }
        i += width;
    }
    return std::nullopt;
}

// The link a match stands for, or nothing when the match is dropped. `source` is the text as
// written, `piece` the searched units (with "<" and ">" made spaces) and `pieceStart` its index.
std::optional<Url> linkOfMatch(const LinkMatch& match, QStringView source, QStringView piece, qsizetype pieceStart)
{
    // A "<" or ">" inside a match ends it: "https://a.example<https://b.example>".
    qsizetype length = match.length;
    bool shortened = false;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = source[pieceStart + match.start + i];
        if (c == u'<' || c == u'>') {
            length = i;
            shortened = true;
            while (length > 0 && isWhitespace(piece[match.start + length - 1].unicode()))
                --length;
            break;
        }
    }
    if (shortened && length == 0)
        return std::nullopt;
    const QStringView matchText = piece.sliced(match.start, length);

    std::optional<QString> candidate = firstLink(matchText);
    if (!candidate && shortened)
        candidate = matchText.toString();
    if (!candidate)
        return unwrappingSafeLinks(*match.url);
    return unwrappingSafeLinks(webURL(*candidate, match.url->scheme()).value_or(*match.url));
}

std::optional<QList<Url>> detectURLsInLimitedText(QStringView source, const ContinueTest& shouldContinue,
                                                  const LinkDetecting& detector)
{
    QList<Url> links;
    // The detector would take "<" and ">" into a link; matches are cut at them in the source.
    QString scanned = source.toString();
    scanned.replace(u'<', u' ').replace(u'>', u' ');
    const QStringView units(scanned);
    const qsizetype n = units.size();

    bool previousCutInsideWord = false;
    for (qsizetype start = 0; start < n;) {
        if (start > 0 && !shouldContinue())
            return std::nullopt;
        const qsizetype end = pieceEnd(units, start);
        const QStringView piece = units.sliced(start, end - start);
        const bool cutInsideWord =
            end < n && !isWhitespace(units[end - 1].unicode()) && !isWhitespace(units[end].unicode());
        // After a cut inside a word the piece begins with the word's rest, which is no link of its own.
        qsizetype skip = 0;
        if (previousCutInsideWord) {
            skip = piece.size();
            for (qsizetype i = 0; i < piece.size(); ++i) {
                if (isWhitespace(piece[i].unicode())) {
                    skip = i;
                    break;
                }
            }
        }

        QList<LinkMatch> matches;
        bool stopped = false;
        int reports = 0;
        detector.enumerateMatches(
            piece,
            [&](const LinkMatch& match) {
                matches.append(match);
                return true;
            },
            [&] {
                if (++reports % progressReportsPerQuestion == 0 && !shouldContinue())
                    stopped = true;
                return !stopped;
            });
        if (stopped)
            return std::nullopt;

        for (const LinkMatch& match : matches) {
            if (!match.url || match.start < 0 || match.length < 0 || match.start + match.length > piece.size())
                continue;
            if (cutInsideWord && match.start + match.length == piece.size())
                continue;
            if (match.start < skip)
                continue;
            if (std::optional<Url> link = linkOfMatch(match, source, piece, start))
                links.append(std::move(*link));
        }
        start = end;
        previousCutInsideWord = cutInsideWord;
    }
    return links;
}

} // namespace

std::optional<Url> extract(const std::optional<Url>& directURL, const std::optional<QString>& location,
                           const std::optional<QString>& notes)
{
    return scan(directURL, location, notes, isOpenableJoinURL, [] { return true; }).url;
}

ScanResult scan(const std::optional<Url>& directURL, const std::optional<QString>& location,
                const std::optional<QString>& notes, const AcceptTest& accept, const ContinueTest& shouldContinue)
{
    if (directURL) {
        Url unwrapped = unwrappingSafeLinks(*directURL);
        if (accept(unwrapped))
            return {std::move(unwrapped), true};
    }

    // Each text is cut to its first characters once, for detection and the token scan alike.
    QList<QString> texts;
    if (location)
        texts.append(limitedText(*location));
    if (notes)
        texts.append(limitedText(*notes));

    QList<QList<Url>> acceptedLinks;
    for (const QString& text : texts) {
        const std::optional<QList<Url>> links = detectURLsInLimitedText(text, shouldContinue, linkDetector());
        if (!links)
            return {std::nullopt, false};
        QList<Url> accepted;
        for (const Url& link : *links)
            if (accept(link))
                accepted.append(link);
        acceptedLinks.append(std::move(accepted));
    }

    for (const QList<Url>& links : acceptedLinks)
        for (const Url& link : links)
            if (MeetingPlatforms::detect(link) != MeetingPlatform::unknown)
                return {link, true};
    for (const QList<Url>& links : acceptedLinks)
        if (!links.isEmpty())
            return {links.first(), true};

    for (const QString& text : texts) {
        std::optional<Url> token = detectKnownSchemeInLimitedText(text);
        if (token && accept(*token))
            return {std::move(token), true};
    }
    return {std::nullopt, true};
}

bool isOpenableJoinURL(const Url& url)
{
    const QString scheme = url.scheme();
    return !scheme.isEmpty() && openableSchemes().contains(scheme.toLower());
}

const QSet<QString>& knownSchemes()
{
    static const QSet<QString> schemes = [] {
        QSet<QString> set;
        for (const PlatformDescriptor& row : MeetingPlatforms::descriptors())
            for (const QString& scheme : row.schemes)
                set.insert(scheme);
        return set;
    }();
    return schemes;
}

const QSet<QString>& openableSchemes()
{
    static const QSet<QString> schemes =
        knownSchemes() + QSet<QString>{QStringLiteral("http"), QStringLiteral("https")};
    return schemes;
}

Url unwrappingSafeLinks(const Url& url)
{
    if (!url.hasAuthority())
        return url;
    const QString host = url.host();
    if (host.isEmpty() || !mentionsSafeLinks(host) || !safeLinksHost().matches(host))
        return url;
    const std::optional<QString> wrapped = wrappedLink(url);
    if (!wrapped)
        return url;
    std::optional<Url> inner = Url::parse(*wrapped);
    if (!inner || !isWebScheme(inner->scheme().toLower()) || !isUnwrappedPlatform(MeetingPlatforms::detect(*inner)))
        return url;
    return std::move(*inner);
}

const LinkDetecting& linkDetector()
{
    static const TextLinkDetector detector;
    return detector;
}

std::optional<QList<Url>> detectURLs(QStringView text, const ContinueTest& shouldContinue)
{
    return detectURLs(text, shouldContinue, &linkDetector());
}

std::optional<QList<Url>> detectURLs(QStringView text, const ContinueTest& shouldContinue,
                                     const LinkDetecting* detector)
{
    if (!detector)
        return QList<Url>{};
    return detectURLsInLimitedText(limitedText(text), shouldContinue, *detector);
}

std::optional<Url> detectKnownScheme(QStringView text)
{
    return detectKnownSchemeInLimitedText(limitedText(text));
}

std::optional<QString> firstLink(QStringView text)
{
    if (!joinedLinkPattern().isValid() || !mentionsSafeLinks(text))
        return std::nullopt;
    const qsizetype searchStart = leadingSchemePattern().matchAtStart(text).value_or(0);
    const std::optional<IcuRegex::Match> joined = joinedLinkPattern().find(text, searchStart);
    if (!joined || joined->start == 0) // an empty first link is none
        return std::nullopt;
    return text.first(joined->start).toString();
}

std::optional<Url> webURL(QStringView text, const std::optional<QString>& detectedScheme)
{
    if (leadingSchemePattern().matchAtStart(text))
        return Url::parse(text);
    if (detectedScheme) {
        const QString scheme = detectedScheme->toLower();
        if (isWebScheme(scheme))
            return Url::parse(QString(scheme).append(u"://").append(text));
    }
    return std::nullopt;
}

qsizetype pieceEnd(QStringView units, qsizetype start)
{
    const qsizetype n = units.size();
    if (start + pieceLength >= n)
        return n;
    for (qsizetype w = start + pieceLength - 1; w >= start; --w)
        if (isWhitespace(units[w].unicode()))
            return characterBoundary(units, start, w + 1); // the white space closes the piece
    const qsizetype limit = std::min(n, start + maximumPieceLength);
    for (qsizetype w = start + pieceLength; w < limit; ++w)
        if (isWhitespace(units[w].unicode()))
            return w; // the white space opens the next piece
    return limit == n ? n : characterBoundary(units, start, limit);
}

qsizetype characterBoundary(QStringView units, qsizetype pieceStart, qsizetype index)
{
    const qsizetype n = units.size();
    if (index <= pieceStart || index >= n)
        return index;
    const qsizetype windowStart = std::max(pieceStart, index - characterWindow);
    const qsizetype windowEnd = std::min(n, index + characterWindow);
    const Graphemes::Range cluster =
        Graphemes::clusterAt(units.sliced(windowStart, windowEnd - windowStart), index - windowStart);
    const qsizetype clusterStart = windowStart + cluster.start;
    if (clusterStart > pieceStart)
        return clusterStart;
    return clusterStart + (cluster.end - cluster.start);
}

bool isWhitespace(char16_t unit)
{
    // Asked for every unit of a text, several times over: look the answer up rather than ask the
    // Unicode tables each time.
    static const std::bitset<0x10000> table = [] {
        std::bitset<0x10000> bits;
        for (char32_t c = 0; c < 0x10000; ++c)
            bits[c] =
                (c >= 9 && c <= 13) || c == 32 || (!QChar::isSurrogate(c) && WhiteSpace::isWhitespaceOrNewline(c));
        return bits;
    }();
    return table[unit];
}

} // namespace vantory::MeetingURLExtractor
