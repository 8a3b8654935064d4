#include "LauncherCore/Launching/MeetingLauncher.h"

#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "LauncherCore/Links/PlatformDescriptor.h"
#include "SharedCore/AsciiDigits.h"

#include <QStringList>

#include <algorithm>

namespace vantory {

namespace {

// The conversions take their hosts from the platform table, by position, so the two never drift.
// Zoom: the primary, the second and the government domain.
const QString& zoomPrimaryDomain()
{
    return descriptor(MeetingPlatform::zoom).domains.at(0);
}
const QString& zoomSecondDomain()
{
    return descriptor(MeetingPlatform::zoom).domains.at(1);
}
const QString& zoomGovernmentDomain()
{
    return descriptor(MeetingPlatform::zoom).domains.at(2);
}
// Teams: the work host, the personal host (never converted) and the cloud host.
const QString& teamsWorkHost()
{
    return descriptor(MeetingPlatform::teams).domains.at(0);
}
const QString& teamsCloudHost()
{
    return descriptor(MeetingPlatform::teams).domains.at(2);
}

// What a path segment may hold unencoded, "/" excepted, so a "/" inside a segment stays encoded.
constexpr QStringView pathSegmentAllowed = u"!$&'()*+,-.:;=@_~";
// What a query value may hold unencoded; "&", "=", "+" and "#" would change its meaning.
constexpr QStringView queryValueAllowed = u"-._~!$'()*,;:@/?";

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Every "%" that does not start a "%XX" escape becomes "%25".
QString escapingStrayPercents(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool escape = i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
        if (text[i] == u'%' && !escape)
            out.append(u"%25");
        else
            out.append(text[i]);
    }
    return out;
}

// The pair's name: the text before its first "=", decoded when that succeeds.
QString pairKey(QStringView pair)
{
    const qsizetype eq = pair.indexOf(u'=');
    const QStringView raw = eq < 0 ? pair : pair.first(eq);
    return Url::percentDecode(raw).value_or(raw.toString());
}

} // namespace

bool MeetingLauncher::open(const Meeting& meeting, OpenBehavior behavior)
{
    if (!meeting.url())
        return false;
    return open(*meeting.url(), meeting.platform(), behavior);
}

bool MeetingLauncher::open(const Url& url, MeetingPlatform platform, OpenBehavior behavior)
{
    Url link = url;
    if (behavior == OpenBehavior::nativeApp) {
        switch (platform) {
        case MeetingPlatform::zoom:
            link = convertToZoomMTG(url).value_or(url);
            break;
        case MeetingPlatform::teams:
            link = convertToTeamsDeepLink(url, Uuid::create()).value_or(url);
            break;
        case MeetingPlatform::webex:
        case MeetingPlatform::ringCentral:
        case MeetingPlatform::amazonChime:
        case MeetingPlatform::goToMeeting:
            link = convertToNativeScheme(url, platform).value_or(url);
            break;
        default:
            break;
        }
    }
    return workspace_.open(link, bundleIdentifier(platform, link, behavior));
}

bool MeetingLauncher::openOwnAddress(const Url& url, MeetingPlatform platform, OpenBehavior behavior)
{
    if (MeetingURLExtractor::isOpenableJoinURL(url))
        return open(url, platform, behavior);
    if (url.scheme().isEmpty())
        return false;
    // A browser or a meeting app has no business with "sip:" or "callto:": the scheme's own handler.
    return workspace_.openOwnAddress(url);
}

std::optional<QString> MeetingLauncher::bundleIdentifier(MeetingPlatform platform, const Url& url,
                                                         OpenBehavior behavior)
{
    if (behavior != OpenBehavior::nativeApp)
        return browserBundleIdentifier(behavior);
    const PlatformDescriptor& row = descriptor(platform);
    // The system hands a link in the platform's own scheme to whichever application registered it.
    if (row.schemes.contains(url.scheme().toLower()))
        return std::nullopt;
    return row.nativeBundleIdentifier;
}

std::optional<Url> MeetingLauncher::convertToZoomMTG(const Url& url)
{
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    const bool government = host.contains(zoomGovernmentDomain());
    if (!government && !host.contains(zoomPrimaryDomain()) && !host.contains(zoomSecondDomain()))
        return std::nullopt;

    const std::optional<QString> path = Url::percentDecode(url.path());
    if (!path)
        return std::nullopt;
    QStringView rest;
    if (path->startsWith(u"/j/"))
        rest = QStringView(*path).sliced(3);
    else if (path->startsWith(u"/meeting/"))
        rest = QStringView(*path).sliced(9);
    else
        return std::nullopt;

    QStringView number;
    for (QStringView piece : rest.split(u'/', Qt::SkipEmptyParts)) {
        number = piece;
        break;
    }
    // Only a meeting number joins anything: "/meeting/register/…" is a sign-up page, which the
    // app opened with a web link handles better than a join of meeting "register".
    if (!AsciiDigits::all(number))
        return std::nullopt;

    QString text = QStringLiteral("zoommtg://") + (government ? zoomGovernmentDomain() : zoomPrimaryDomain())
                   + QStringLiteral("/join?confno=") + number.toString();
    for (const Url::QueryItem& item : url.queryItems().value_or(QList<Url::QueryItem>())) {
        if (item.name != u"pwd")
            continue;
        text += QStringLiteral("&pwd");
        if (item.value)
            text += u'=' + Url::percentEncode(*item.value, queryValueAllowed);
    }
    return Url::parse(text);
}

std::optional<Url> MeetingLauncher::convertToTeamsDeepLink(const Url& url, const Uuid& deeplinkId)
{
    if (auto deepLink = teamsLauncherDeepLink(url, deeplinkId))
        return deepLink;
    if (url.scheme().toLower() == u"msteams")
        return url;
    return std::nullopt;
}

std::optional<Url> MeetingLauncher::teamsLauncherDeepLink(const Url& url, const Uuid& deeplinkId)
{
    const QString host = url.host().toLower();
    if (host != teamsWorkHost() && !host.endsWith(u'.' + teamsWorkHost()) && host != teamsCloudHost())
        return std::nullopt;

    QString path;
    QString query;
    if (Url::percentDecode(url.path()) == QStringLiteral("/dl/launcher/launcher.html")) {
        // A launcher page that wraps the meeting link in its "url" item.
        const auto items = url.queryItems();
        if (!items)
            return std::nullopt;
        const auto item =
            std::find_if(items->cbegin(), items->cend(), [](const Url::QueryItem& i) { return i.name == u"url"; });
        if (item == items->cend() || !item->value)
            return std::nullopt;
        QString inner = *item->value;
        if (inner.startsWith(u"/_#/"))
            inner = u'/' + inner.sliced(4);
        else if (inner.startsWith(u"/#/"))
            inner = u'/' + inner.sliced(3);
        if (const qsizetype hash = inner.indexOf(u'#'); hash >= 0)
            inner.truncate(hash);
        const qsizetype question = inner.indexOf(u'?');
        path = question < 0 ? inner : inner.first(question);
        query = question < 0 ? QString() : inner.sliced(question + 1);
    } else {
        path = url.path();
        query = url.query();
    }

    path = launcherPath(path);
    if (!path.startsWith(u"/l/meetup-join/") && !path.startsWith(u"/meet/"))
        return std::nullopt;

    const QString anon = firstValue(u"anon", query).value_or(QStringLiteral("true"));
    const QString launchAgent = firstValue(u"launchAgent", query).value_or(QStringLiteral("join_launcher"));
    query = addingOrReplacing(u"anon", anon, query);
    query = addingOrReplacing(u"deeplinkId", deeplinkId.lowerCaseText(), query);
    query = addingOrReplacing(u"launchAgent", launchAgent, query);
    return Url::parse(QStringLiteral("msteams:") + path + u'?' + query);
}

QString MeetingLauncher::launcherPath(QStringView encodedPath)
{
    // Segments are re-encoded one by one: readable where a path allows it, "/" inside a segment
    // kept encoded. Decoded text is always valid UTF-16, so encoding cannot fail.
    QStringList pieces;
    for (QStringView piece : encodedPath.split(u'/')) {
        if (const auto decoded = Url::percentDecode(piece))
            pieces.append(Url::percentEncode(*decoded, pathSegmentAllowed));
        else
            pieces.append(Url::percentEncode(escapingStrayPercents(piece), pathSegmentAllowed.toString() + u'%'));
    }
    return pieces.join(u'/');
}

std::optional<QString> MeetingLauncher::firstValue(QStringView name, QStringView query)
{
    for (QStringView pair : query.split(u'&', Qt::SkipEmptyParts)) {
        if (pairKey(pair) != name)
            continue;
        const qsizetype eq = pair.indexOf(u'=');
        if (eq >= 0 && eq + 1 < pair.size())
            return pair.sliced(eq + 1).toString();
    }
    return std::nullopt;
}

QString MeetingLauncher::addingOrReplacing(QStringView name, QStringView value, QStringView query)
{
    const QString newPair = name.toString() + u'=' + value.toString();
    QStringList pairs;
    bool placed = false;
    for (QStringView pair : query.split(u'&', Qt::SkipEmptyParts)) {
        if (pairKey(pair) != name) {
            pairs.append(pair.toString());
        } else if (!placed) {
            pairs.append(newPair);
            placed = true;
        }
    }
    if (!placed)
        pairs.append(newPair);
    return pairs.join(u'&');
}

std::optional<Url> MeetingLauncher::convertToNativeScheme(const Url& url, MeetingPlatform platform)
{
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty())
        return std::nullopt;
    const PlatformDescriptor& row = descriptor(platform);
    if (row.schemes.contains(scheme))
        return url;
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    if (!row.nativeBundleIdentifier || row.schemes.isEmpty())
        return std::nullopt;

    const QString host = url.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    // Containing a domain covers the host itself and its sub-domains.
    const bool known = std::any_of(row.domains.cbegin(), row.domains.cend(),
                                   [&](const QString& domain) { return host.contains(domain); });
    if (!known)
        return std::nullopt;
    return Url::parse(row.schemes.first() + url.text().sliced(url.scheme().size()));
}

} // namespace vantory
