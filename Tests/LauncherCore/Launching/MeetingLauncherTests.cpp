/*
 * Checks how a meeting link is turned into something an application can open, and which
 * application gets it. The conversion tests cover the pure functions that map web links to Zoom,
 * Teams and other app schemes, with nullopt for a link that cannot be converted. The opening tests
 * run the launcher against a recording workspace and look at the address and bundle identifier it
 * was handed. A converted link travels without a bundle identifier, since its scheme already picks
 * the app; an unconverted web link needs one to reach a particular app or browser.
 */
#include "LauncherCore/Launching/MeetingLauncher.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace vantory {
namespace {

using P = MeetingPlatform;
using B = OpenBehavior;

// EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a value. A
// text that does not parse is reported with its wording, and the test goes on with an empty Url.
Url link(const char* text)
{
    const auto url = Url::parse(QString::fromUtf8(text));
    EXPECT_TRUE(url.has_value()) << text;
    return url.value_or(Url());
}

// Comparing texts instead of Url values makes differences in letter case and percent-encoding
// count, which is what many of the cases are about.
std::optional<QString> textOf(const std::optional<Url>& url)
{
    return url ? std::optional(url->text()) : std::nullopt;
}

// Lets a nullptr in the tables stand for "no value", so one comparison covers both converted and
// refused links.
std::optional<QString> expected(const char* text)
{
    return text ? std::optional(QString::fromUtf8(text)) : std::nullopt;
}

// Written in upper case on purpose: the expected deep links carry it in lower case, so the
// conversion has to change it.
const Uuid fixedId = *Uuid::parse(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// The host is matched without regard to case, but the query name is not: "PWD=no" is dropped while
// both "pwd" items stay in their order. An item without "=" is copied as it stands. A link already
// in the "zoommtg" scheme gives nullopt here, unlike the Teams conversion, which returns its own
// scheme's links.
TEST(MeetingLauncherConversions, ZoomWebLinksBecomeJoinDeepLinks)
{
    const struct {
        const char* link;
        const char* deepLink; // nullptr: not converted
    } cases[] = {
        // Personal and company hosts join through the primary domain; only "pwd" items survive.
        {"https://zoom.us/j/85012345678", "zoommtg://zoom.us/join?confno=85012345678"},
        {"https://acme.zoom.us/j/123?pwd=abc&uname=x", "zoommtg://zoom.us/join?confno=123&pwd=abc"},
        {"https://US02WEB.ZOOM.US/j/85012345678?uname=x&pwd=Ab.1&PWD=no&pwd=second",
         "zoommtg://zoom.us/join?confno=85012345678&pwd=Ab.1&pwd=second"},
        {"https://zoom.com/meeting/98765?pwd", "zoommtg://zoom.us/join?confno=98765&pwd"},
        // Government hosts stay on the government domain.
        {"https://acme.zoomgov.com/j/1610012345?pwd=x", "zoommtg://zoomgov.com/join?confno=1610012345&pwd=x"},
        // The number is the first piece after the prefix; what follows it is ignored.
        {"https://zoom.us/j//123/extra?pwd=p", "zoommtg://zoom.us/join?confno=123&pwd=p"},
        // A password keeps its meaning: characters that would split or change the query stay encoded.
        {"https://zoom.us/j/1?pwd=a%2Bb%26c%3Dd%20e", "zoommtg://zoom.us/join?confno=1&pwd=a%2Bb%26c%3Dd%20e"},
        // No meeting number: registration pages, names, non-ASCII digits, nothing at all.
        {"https://zoom.us/meeting/register/tJ0kcuyhqT4", nullptr},
        {"https://acme.zoom.us/meeting/register/x", nullptr},
        {"https://zoom.us/j/abc", nullptr},
        {"https://zoom.us/j/%EF%BC%91%EF%BC%92", nullptr},
        {"https://zoom.us/j/", nullptr},
        {"https://zoom.us/j/12a", nullptr},
        // Other pages and hosts.
        {"https://zoom.us/wc/join/123", nullptr},
        {"https://zoom.us/s/123", nullptr},
        {"https://example.com/j/123", nullptr},
        {"zoommtg://zoom.us/join?confno=1", nullptr},
        {"mailto:someone@zoom.us", nullptr},
    };
    // EXPECT with the link as message, so one failing row does not hide the rows after it.
    for (const auto& c : cases)
        EXPECT_EQ(textOf(MeetingLauncher::convertToZoomMTG(link(c.link))), expected(c.deepLink)) << c.link;
}

// The path and the query are treated differently. Path segments are decoded and written again,
// which turns "19%3a" into "19:", while query items are copied byte for byte, because the JSON in
// "context" has to arrive exactly as it was sent. Empty items, as in "web&&x=1", disappear.
TEST(MeetingLauncherConversions, TeamsMeetingLinksBecomeLauncherDeepLinks)
{
    // The launcher-page row, step by step: the "url" value decodes once to
    // "/_#/l/meetup-join/19%3ameeting_X/0?context=%7b%7d". The part up to "#" goes, the path is
    // re-encoded to "19:meeting_X", and the context stays encoded. Decoding twice would break the
    // context. The outer items, among them "deeplinkId=old" and "directDl", belong to the page and
    // are not carried over.
    const struct {
        const char* link;
        const char* deepLink;
    } cases[] = {
        // Work host: the encoded path is re-encoded readably and "%7b%7d" in the query survives.
        {"https://teams.microsoft.com/l/meetup-join/19%3ameeting_X/0?context=%7b%7d",
         "msteams:/l/meetup-join/19:meeting_X/0?context=%7b%7d&anon=true"
         "&deeplinkId=e621e1f8-c36c-495a-93fc-0c247a3e6e5f&launchAgent=join_launcher"},
        {"https://teams.microsoft.com/l/meetup-join/19%3ameeting_NjQ1%40thread.v2/0"
         "?context=%7b%22Tid%22%3a%2272f9%22%2c%22Oid%22%3a%22b1c2%22%7d",
         "msteams:/l/meetup-join/19:meeting_NjQ1@thread.v2/"
         "0?context=%7b%22Tid%22%3a%2272f9%22%2c%22Oid%22%3a%22b1c2%22%7d"
         "&anon=true&deeplinkId=e621e1f8-c36c-495a-93fc-0c247a3e6e5f&launchAgent=join_launcher"},
        // A sub-domain of the work host and the cloud host.
        {"https://gov.teams.microsoft.com/l/meetup-join/19%3ameeting_X/0",
         "msteams:/l/meetup-join/19:meeting_X/0?anon=true&deeplinkId=e621e1f8-c36c-495a-93fc-0c247a3e6e5f"
         "&launchAgent=join_launcher"},
        {"https://teams.cloud.microsoft/meet/2612345678?p=abc",
         "msteams:/meet/2612345678?p=abc&anon=true&deeplinkId=e621e1f8-c36c-495a-93fc-0c247a3e6e5f"
         "&launchAgent=join_launcher"},
        // Launcher pages: the wrapped link (decoded once) is used; its "#" part is dropped.
        {"https://teams.microsoft.com/dl/launcher/launcher.html?url=%2F_%23%2Fl%2Fmeetup-join%2F19%253ameeting_X%2F0"
         "%3Fcontext%3D%257b%257d&type=meetup-join&deeplinkId=old&directDl=true&msLaunch=true",
         "msteams:/l/meetup-join/19:meeting_X/0?context=%7b%7d&anon=true"
         "&deeplinkId=e621e1f8-c36c-495a-93fc-0c247a3e6e5f&launchAgent=join_launcher"},
        {"https://teams.microsoft.com/dl/launcher/launcher.html?url=%2F%23%2Fmeet%2F123%3Fp%3Dq%23tab",
         "msteams:/meet/123?p=q&anon=true&deeplinkId=e621e1f8-c36c-495a-93fc-0c247a3e6e5f&launchAgent=join_launcher"},
        // A stray "%" in a segment is escaped; an encoded "/" inside a segment stays encoded.
        {"https://teams.microsoft.com/dl/launcher/launcher.html?url=%2Fl%2Fmeetup-join%2F19%25zz%2F0",
         "msteams:/l/meetup-join/19%25zz/0?anon=true&deeplinkId=e621e1f8-c36c-495a-93fc-0c247a3e6e5f"
         "&launchAgent=join_launcher"},
        {"https://teams.microsoft.com/l/meetup-join/19%3ameeting_X%2Fy/0",
         "msteams:/l/meetup-join/19:meeting_X%2Fy/0?anon=true&deeplinkId=e621e1f8-c36c-495a-93fc-0c247a3e6e5f"
         "&launchAgent=join_launcher"},
        // Existing "anon" and "launchAgent" are kept; every old "deeplinkId" gives way to one new one
        // in the place of the first; an empty "anon" counts as absent.
        {"https://teams.microsoft.com/l/meetup-join/19%3ameeting_X/"
         "0?deeplinkId=old1&anon=false&deeplinkId=old2&context=%7b%7d",
         "msteams:/l/meetup-join/19:meeting_X/0?deeplinkId=e621e1f8-c36c-495a-93fc-0c247a3e6e5f&anon=false"
         "&context=%7b%7d&launchAgent=join_launcher"},
        {"https://teams.microsoft.com/meet/42?anon=&launchAgent=web&&x=1",
         "msteams:/meet/42?anon=true&launchAgent=web&x=1&deeplinkId=e621e1f8-c36c-495a-93fc-0c247a3e6e5f"},
        // An "msteams" link is already the deep link.
        {"msteams:/l/meetup-join/19%3ameeting_X/0?context=%7b%7d",
         "msteams:/l/meetup-join/19%3ameeting_X/0?context=%7b%7d"},
        {"MSTeams:/l/meetup-join/x", "MSTeams:/l/meetup-join/x"},
        // Not converted: the personal host, other paths, look-alike hosts, a launcher page without "url".
        {"https://teams.live.com/meet/9381234567?p=abc", nullptr},
        {"https://teams.microsoft.com/l/channel/19%3aabc/General", nullptr},
        {"https://teams.microsoft.com/L/meetup-join/19%3ameeting_X/0", nullptr},
        {"https://evilteams.microsoft.com/l/meetup-join/19%3ameeting_X/0", nullptr},
        {"https://teams.microsoft.com.evil.example/l/meetup-join/19%3ameeting_X/0", nullptr},
        {"https://teams.microsoft.com/dl/launcher/launcher.html?type=meetup-join", nullptr},
        {"https://teams.microsoft.com/dl/launcher/launcher.html?url", nullptr},
        {"https://teams.microsoft.com/dl/launcher/launcher.html", nullptr},
    };
    // The identifier is passed in, so that the whole deep link can be compared with a fixed text.
    // Opening a meeting generates a new one instead.
    for (const auto& c : cases)
        EXPECT_EQ(textOf(MeetingLauncher::convertToTeamsDeepLink(link(c.link), fixedId)), expected(c.deepLink))
            << c.link;
}

// Only the scheme is replaced; host, port, path, query and fragment stay as they are, as the row
// with port 8443 and "#frag" shows. Both http and https are accepted.
TEST(MeetingLauncherConversions, WebLinksSwapToThePlatformScheme)
{
    const struct {
        const char* link;
        // The caller's platform decides, and the host has to fit it: a Webex host with the unknown
        // platform is refused, and so is a foreign host with the Webex platform.
        MeetingPlatform platform;
        const char* deepLink;
    } cases[] = {
        {"https://acme.webex.com/acme/j.php?MTID=m0123abcd", P::webex,
         "webex://acme.webex.com/acme/j.php?MTID=m0123abcd"},
        {"https://acme.webex.com:8443/meet/pr1?x=1#frag", P::webex, "webex://acme.webex.com:8443/meet/pr1?x=1#frag"},
        {"http://chime.aws/1234567890", P::amazonChime, "chime://chime.aws/1234567890"},
        {"https://v.ringcentral.com/join/123456789", P::ringCentral, "rcmobile://v.ringcentral.com/join/123456789"},
        {"https://meet.goto.com/123456789", P::goToMeeting, "gotomeeting://meet.goto.com/123456789"},
        {"https://global.gotomeeting.com/join/123456789", P::goToMeeting,
         "gotomeeting://global.gotomeeting.com/join/123456789"},
        // Already in one of the platform's schemes: the link itself.
        {"webexteams://im?space=abc", P::webex, "webexteams://im?space=abc"},
        {"Chime://meeting?pin=1", P::amazonChime, "Chime://meeting?pin=1"},
        // Not converted: other schemes, other hosts, platforms without an app or a scheme.
        {"ftp://acme.webex.com/x", P::webex, nullptr},
        {"https://example.com/acme", P::webex, nullptr},
        {"https://meet.google.com/abc-defg-hij", P::meet, nullptr},
        {"https://whereby.com/room", P::whereby, nullptr},
        {"https://acme.webex.com/x", P::unknown, nullptr},
    };
    // A link already in one of the platform's schemes comes back unchanged, with its letter case
    // kept ("Chime:"), so the caller can treat it like a converted one.
    for (const auto& c : cases) {
        EXPECT_EQ(textOf(MeetingLauncher::convertToNativeScheme(link(c.link), c.platform)), expected(c.deepLink))
            << c.link;
    }
}

// Remembers what it was asked to open.
class RecordingWorkspace final : public WorkspaceOpening {
public:
    // Stores the address as text, because the tests compare exact spelling. No bundle identifier
    // means that the default handler for the address is to open it.
    struct Call {
        QString url;
        std::optional<QString> bundleIdentifier;
    };

    bool open(const Url& url, const std::optional<QString>& bundleIdentifier) override
    {
        // Recorded before the result is returned, so a refused attempt shows up as well.
        calls.append({url.text(), bundleIdentifier});
        return result;
    }
    // Kept in a list apart from `calls`, so a test can tell which of the two ways the launcher
    // took and that it did not take both.
    bool openOwnAddress(const Url& url) override
    {
        ownAddresses.append(url.text());
        return result;
    }

    QList<Call> calls;
    QStringList ownAddresses;
    // Set to false to play a system that refuses to open the address; it applies to both
    // functions.
    bool result = true;
};

// With the native behaviour, a link that converts or is already in the app's scheme goes out
// without a bundle identifier. One that does not convert goes out unchanged, addressed to the
// platform's app if it has one, as with Zoom's web client page, and otherwise to the default
// browser. With a browser behaviour the link stays as it is and only the browser's identifier is
// added.
TEST(MeetingLauncherOpen, ChoosesTheLinkAndTheApplication)
{
    const struct {
        const char* link;
        MeetingPlatform platform;
        OpenBehavior behavior;
        const char* opened;
        // For Teams the fallback names "com.microsoft.teams2" alone, although both Teams
        // identifiers count as the installed app elsewhere.
        const char* bundle; // nullptr: the default handler chooses
    } cases[] = {
        // The platforms' own apps: converted links go to whoever handles their scheme.
        {"https://acme.zoom.us/j/123?pwd=abc&uname=x", P::zoom, B::nativeApp,
         "zoommtg://zoom.us/join?confno=123&pwd=abc", nullptr},
        {"https://zoom.us/wc/join/123", P::zoom, B::nativeApp, "https://zoom.us/wc/join/123", "us.zoom.xos"},
        {"https://zoom.us/meeting/register/x", P::zoom, B::nativeApp, "https://zoom.us/meeting/register/x",
         "us.zoom.xos"},
        {"zoommtg://zoom.us/join?confno=1", P::zoom, B::nativeApp, "zoommtg://zoom.us/join?confno=1", nullptr},
        {"https://teams.live.com/meet/9381234567", P::teams, B::nativeApp, "https://teams.live.com/meet/9381234567",
         "com.microsoft.teams2"},
        {"https://teams.microsoft.com/dl/launcher/launcher.html?type=x", P::teams, B::nativeApp,
         "https://teams.microsoft.com/dl/launcher/launcher.html?type=x", "com.microsoft.teams2"},
        {"https://teams.microsoft.com/l/channel/19%3aabc/General", P::teams, B::nativeApp,
         "https://teams.microsoft.com/l/channel/19%3aabc/General", "com.microsoft.teams2"},
        {"msteams:/l/meetup-join/x", P::teams, B::nativeApp, "msteams:/l/meetup-join/x", nullptr},
        {"https://acme.webex.com/meet/pr1", P::webex, B::nativeApp, "webex://acme.webex.com/meet/pr1", nullptr},
        {"http://chime.aws/1234567890", P::amazonChime, B::nativeApp, "chime://chime.aws/1234567890", nullptr},
        {"webexteams://im?space=abc", P::webex, B::nativeApp, "webexteams://im?space=abc", nullptr},
        // No app of its own: the default browser opens it.
        {"https://meet.google.com/abc-defg-hij", P::meet, B::nativeApp, "https://meet.google.com/abc-defg-hij",
         nullptr},
        {"https://facetime.apple.com/join#v=1&p=abc", P::faceTime, B::nativeApp,
         "https://facetime.apple.com/join#v=1&p=abc", "com.apple.FaceTime"},
        {"https://example.com/room", P::unknown, B::nativeApp, "https://example.com/room", nullptr},
        // Browsers never get converted links.
        {"https://acme.zoom.us/j/123?pwd=abc", P::zoom, B::chrome, "https://acme.zoom.us/j/123?pwd=abc",
         "com.google.Chrome"},
        {"https://teams.microsoft.com/l/meetup-join/19%3ameeting_X/0", P::teams, B::firefox,
         "https://teams.microsoft.com/l/meetup-join/19%3ameeting_X/0", "org.mozilla.firefox"},
        {"https://acme.zoom.us/j/123", P::zoom, B::defaultBrowser, "https://acme.zoom.us/j/123", nullptr},
        {"https://example.com/room", P::unknown, B::edge, "https://example.com/room", "com.microsoft.edgemac"},
    };
    for (const auto& c : cases) {
        // A new workspace for each row, so that the count of one call below is not spoilt by
        // earlier rows.
        RecordingWorkspace workspace;
        MeetingLauncher launcher(workspace);
        EXPECT_TRUE(launcher.open(link(c.link), c.platform, c.behavior)) << c.link;
        // Exactly one call: the launcher must not try the converted link and then the web link as
        // well. ASSERT also guards the indexing that follows.
        ASSERT_EQ(workspace.calls.size(), 1) << c.link;
        EXPECT_EQ(workspace.calls[0].url, QString::fromUtf8(c.opened)) << c.link;
        EXPECT_EQ(workspace.calls[0].bundleIdentifier, expected(c.bundle)) << c.link;
    }
}

TEST(MeetingLauncherOpen, TeamsDeepLinkCarriesAFreshLowerCaseIdentifier)
{
    RecordingWorkspace workspace;
    MeetingLauncher launcher(workspace);
    const Url meeting = link("https://teams.microsoft.com/l/meetup-join/19%3ameeting_X/0?context=%7b%7d");
    // The same meeting is opened twice, since a reused identifier would only show in a comparison
    // of two links.
    ASSERT_TRUE(launcher.open(meeting, P::teams, B::nativeApp));
    ASSERT_TRUE(launcher.open(meeting, P::teams, B::nativeApp));

    // Anchored at both ends, so that nothing extra may stand in the link. The character class
    // allows only lower-case hex digits, and the group captures the identifier for the comparison.
    const QRegularExpression form(QStringLiteral(
        "^msteams:/l/meetup-join/19:meeting_X/0\\?context=%7b%7d&anon=true"
        "&deeplinkId=([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})&launchAgent=join_launcher$"));
    const auto first = form.match(workspace.calls[0].url);
    const auto second = form.match(workspace.calls[1].url);
    // Without a match both captures would be empty, and the comparison below would fail with a
    // misleading message.
    ASSERT_TRUE(first.hasMatch()) << workspace.calls[0].url.toStdString();
    ASSERT_TRUE(second.hasMatch()) << workspace.calls[1].url.toStdString();
    EXPECT_NE(first.captured(1), second.captured(1));
    EXPECT_EQ(workspace.calls[0].bundleIdentifier, std::nullopt);
}

TEST(MeetingLauncherOpen, MeetingWithoutLinkOpensNothingAndRefusalsPassThrough)
{
    RecordingWorkspace workspace;
    MeetingLauncher launcher(workspace);
    const Meeting withoutLink({.id = "E1-0", .title = "Standup"});
    // This overload takes the link and the platform from the meeting itself. Without a link it
    // returns false before the workspace is asked, although the workspace would have agreed.
    EXPECT_FALSE(launcher.open(withoutLink, B::nativeApp));
    EXPECT_TRUE(workspace.calls.isEmpty());

    const Meeting withLink({.id = "E2-0", .title = "Sync", .url = link("https://zoom.us/j/77"), .platform = P::zoom});
    // The refusal has to come back as the result. The single recorded call shows that the launcher
    // does not go on to try the web link after the deep link was refused.
    workspace.result = false;
    EXPECT_FALSE(launcher.open(withLink, B::nativeApp));
    ASSERT_EQ(workspace.calls.size(), 1);
    EXPECT_EQ(workspace.calls[0].url, u"zoommtg://zoom.us/join?confno=77");
}

// For addresses that may use any scheme, not just those of meeting links. Known ones take the same
// path as `open`: a "tel:" address with the phone platform even goes to the chosen browser. An
// unknown scheme such as "sip:" ignores the behaviour, because a browser is no handler for it.
TEST(MeetingLauncherOpen, OwnAddressesOfOtherSchemesGoToTheirSchemesHandler)
{
    const struct {
        const char* link;
        MeetingPlatform platform;
        OpenBehavior behavior;
        // Also gives the expected result: the workspace here always agrees, so false can only mean
        // that the launcher found nothing to open, as with "room", which has no scheme.
        const char* opened; // nullptr: nothing is opened
        const char* bundle;
        bool ownHandler; // handed to the default handler of its own scheme
    } cases[] = {
        // Web and platform links take the usual way, behaviour and conversion included.
        {"https://acme.zoom.us/j/123", P::zoom, B::nativeApp, "zoommtg://zoom.us/join?confno=123", nullptr, false},
        {"https://example.com/room", P::unknown, B::chrome, "https://example.com/room", "com.google.Chrome", false},
        {"tel:+4930123456", P::phone, B::chrome, "tel:+4930123456", "com.google.Chrome", false},
        // Any other scheme goes to its own handler, never to a browser.
        {"sip:room@example.com", P::unknown, B::chrome, "sip:room@example.com", nullptr, true},
        {"callto:+4930123456", P::unknown, B::nativeApp, "callto:+4930123456", nullptr, true},
        // No scheme: nothing to hand it to.
        {"room", P::unknown, B::nativeApp, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        RecordingWorkspace workspace;
        MeetingLauncher launcher(workspace);
        EXPECT_EQ(launcher.openOwnAddress(link(c.link), c.platform, c.behavior), c.opened != nullptr);
        // The two ways exclude each other, so each branch checks that the other list stayed empty.
        if (c.ownHandler) {
            EXPECT_EQ(workspace.ownAddresses, QStringList{QString::fromUtf8(c.opened)});
            EXPECT_TRUE(workspace.calls.isEmpty());
            continue;
        }
        EXPECT_TRUE(workspace.ownAddresses.isEmpty());
        // Zero calls for a row that opens nothing; the test of `c.opened` below then keeps the
        // indexing off an empty list.
        ASSERT_EQ(workspace.calls.size(), c.opened ? 1 : 0);
        if (c.opened) {
            EXPECT_EQ(workspace.calls[0].url, QString::fromUtf8(c.opened));
            EXPECT_EQ(workspace.calls[0].bundleIdentifier, expected(c.bundle));
        }
    }
}

} // namespace
} // namespace vantory
