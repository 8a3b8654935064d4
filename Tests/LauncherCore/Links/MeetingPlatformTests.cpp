/*
 * Checks how links are assigned to meeting platforms and the table that this rests on. Detection
 * is tried with hand-picked links and then with each domain and scheme in the table. The table is
 * compared row by row with a second copy written out here, so a changed entry has to be changed in
 * both places. The remaining tests cover what is derived from a platform: raw text, display name,
 * application identifiers, picture, ways to open a link, and the JSON form of a row.
 */
#include "LauncherCore/Links/MeetingPlatform.h"
#include "LauncherCore/Links/MeetingPlatforms.h"
#include "LauncherCore/Links/PlatformDescriptor.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSet>

#include <ostream>

namespace vantory {

// Must be in the enum's own namespace for GoogleTest to find it; failures then show a platform's
// raw text.
void PrintTo(MeetingPlatform platform, std::ostream* os)
{
    *os << rawValue(platform).toStdString();
}

namespace {

// The text has to parse as a URL. If it does not, the check fails but the function goes on and
// detects without a URL, which gives unknown; the check thus keeps a malformed link from passing
// where unknown is expected. It is an EXPECT because ASSERT cannot be used in a function that
// returns a value.
MeetingPlatform detectText(const char* text)
{
    const auto url = Url::parse(QString::fromUtf8(text));
    EXPECT_TRUE(url.has_value()) << text;
    return MeetingPlatforms::detect(url);
}

TEST(MeetingPlatformDetection, RecognisesRealWorldLinks)
{
    using P = MeetingPlatform;
    // Parent domains are tried by whole labels: company.zoom.us leads to zoom.us, while notzoom.us
    // and zoom.us.evil.example do not. Only the host counts, so a platform's domain in the user
    // part, the path or the query is ignored, and so is a port. Schemes and hosts are compared
    // without regard to case.
    const struct {
        const char* link;
        MeetingPlatform expected;
    } cases[] = {
        // A platform's own scheme wins whatever the host, in any case.
        {"zoommtg://zoom.us/join?confno=123", P::zoom},
        {"ZoomMTG://example.com/join", P::zoom},
        {"zoomus://", P::zoom},
        {"tel:+49301234567", P::phone},
        {"facetime-audio:alice@example.com", P::faceTime},
        {"slack://channel?team=T1&id=C2", P::slack},
        {"msteams:/l/meetup-join/19%3ameeting", P::teams},
        {"MSTeams:/l/meetup-join/x", P::teams},
        {"meet:abc-defg-hij", P::meet},
        // Web links by host and parent domains, whole labels only.
        {"https://zoom.us/j/123456789?pwd=abc", P::zoom},
        {"https://company.zoom.us/j/123", P::zoom},
        {"https://us02web.zoom.us/j/1", P::zoom},
        {"https://zoomgov.com/j/1", P::zoom},
        {"https://zoom.us.evil.example/j/1", P::unknown},
        {"https://notzoom.us/j/1", P::unknown},
        {"https://zoom.us@evil.example/j/1", P::unknown},
        {"https://evil.example/zoom.us/j/1", P::unknown},
        {"https://evil.example/?u=https://zoom.us/j/1", P::unknown},
        {"https://user@zoom.us:8443/j/1", P::zoom},
        {"https://meet.google.com/abc-defg-hij", P::meet},
        {"HTTPS://MEET.GOOGLE.COM/abc-defg-hij", P::meet},
        {"https://google.com/meet", P::unknown},
        {"https://calendar.google.com/event?eid=1", P::unknown},
        {"https://acme.webex.com/meet/jdoe", P::webex},
        {"https://teams.microsoft.com/l/meetup-join/19%3ameeting_x", P::teams},
        {"https://teams.live.com/meet/9381", P::teams},
        {"https://meet.jit.si/MyRoom", P::jitsi},
        {"https://video.ringcentral.com/123", P::ringCentral},
        {"https://8x8.vc/acme/room", P::eightByEight},
        {"https://vc.feishu.cn/j/123", P::lark},
        {"https://whereby.com/team-room", P::whereby},
        // Slack: only huddle paths on the web-application host.
        {"https://app.slack.com/huddle/T1/C2", P::slack},
        {"https://app.slack.com/huddles/T1/C2", P::slack},
        {"https://APP.SLACK.COM/HUDDLE/T1", P::slack},
        {"https://app.slack.com/client/T1", P::unknown},
        {"https://app.slack.com/", P::unknown},
        {"https://slack.com/huddle/T1", P::unknown},
        {"https://acme.slack.com/huddle/T1", P::unknown},
        // Nothing to go by.
        {"https://example.com/meeting", P::unknown},
        {"zoom.us/j/1", P::unknown},
        {"file:///home/zoom.us", P::unknown},
        {"mailto:someone@zoom.us", P::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectText(c.link), c.expected) << c.link;

    // No URL at all is a valid input and gives the same answer as an unrecognised one.
    EXPECT_EQ(MeetingPlatforms::detect(std::nullopt), P::unknown);
}

// Every listed domain, every sub-domain of it and every listed scheme detects its own row: a
// typo or a text claimed by two rows shows up here.
TEST(MeetingPlatformDetection, EveryTableEntryDetectsItsRow)
{
    for (const PlatformDescriptor& row : MeetingPlatforms::descriptors()) {
        for (const QString& domain : row.domains) {
            // Tries each domain as listed, below an additional label, and in capitals. Rows
            // without domains, such as Slack, skip this loop; the huddle links above cover that
            // one.
            for (const QString& host : QStringList{domain, "sub." + domain, domain.toUpper()}) {
                const auto url = Url::parse("https://" + host + "/path");
                ASSERT_TRUE(url) << host.toStdString();
                EXPECT_EQ(MeetingPlatforms::detect(url), row.platform) << host.toStdString();
            }
        }
        for (const QString& scheme : row.schemes) {
            // The host belongs to no platform, so only the scheme can lead to the row.
            const auto url = Url::parse(scheme.toUpper() + "://example.com/x");
            ASSERT_TRUE(url) << scheme.toStdString();
            EXPECT_EQ(MeetingPlatforms::detect(url), row.platform) << scheme.toStdString();
        }
    }
}

TEST(MeetingPlatformTable, RowsFollowTheCaseOrderWithTheirSchemesAndApps)
{
    using P = MeetingPlatform;
    // One entry for each platform except unknown, in the order of the enum. Tests that look rows
    // up by platform would not notice a swapped order; this comparison by position does.
    const struct {
        MeetingPlatform platform;
        const char* displayName;
        // Slack has 0 because its web links are recognised by host and path together, and a phone
        // call has no web link, just the "tel" scheme.
        int domainCount;
        QStringList schemes;
        // Null where the table names no native application; the comparison below turns it into an
        // empty optional.
        const char* bundle;
    } rows[] = {
        {P::zoom, "Zoom", 3, {"zoommtg", "zoomus", "zoom"}, "us.zoom.xos"},
        {P::meet, "Google Meet", 1, {"meet"}, nullptr},
        {P::teams, "Microsoft Teams", 3, {"msteams", "microsoft-teams"}, "com.microsoft.teams2"},
        {P::webex, "Webex", 1, {"webex", "webexteams"}, "com.cisco.webexmeetings"},
        {P::hangouts, "Google Hangouts", 1, {"hangouts"}, nullptr},
        {P::jitsi, "Jitsi", 2, {"jitsi-meet"}, nullptr},
        {P::ringCentral, "RingCentral", 2, {"rcmobile", "ringcentral"}, "com.ringcentral.RingCentral"},
        {P::amazonChime, "Amazon Chime", 2, {"chime"}, "com.amazon.Chime"},
        {P::goToMeeting, "GoTo Meeting", 4, {"gotomeeting"}, "com.logmein.GoToMeeting"},
        {P::whereby, "Whereby", 1, {}, nullptr},
        {P::skype, "Skype", 2, {"skype"}, nullptr},
        {P::slack, "Slack Huddle", 0, {"slack"}, nullptr},
        {P::discord, "Discord", 1, {"discord"}, nullptr},
        {P::blueJeans, "BlueJeans", 1, {"bjn"}, nullptr},
        {P::zohoMeeting, "Zoho Meeting", 3, {}, nullptr},
        {P::lifesize, "Lifesize", 1, {}, nullptr},
        {P::livestorm, "Livestorm", 1, {}, nullptr},
        {P::gather, "Gather", 1, {}, nullptr},
        {P::around, "Around", 1, {}, nullptr},
        {P::tuple, "Tuple", 1, {"tuple"}, nullptr},
        {P::streamYard, "StreamYard", 1, {}, nullptr},
        {P::dialpad, "Dialpad Meetings", 1, {}, nullptr},
        {P::vonage, "Vonage Meetings", 1, {}, nullptr},
        {P::eightByEight, "8x8 Meet", 1, {}, nullptr},
        {P::livekit, "LiveKit Meet", 1, {}, nullptr},
        {P::tencentMeeting, "Tencent Meeting", 2, {}, nullptr},
        {P::lark, "Lark Meetings", 2, {}, nullptr},
        {P::pumble, "Pumble", 1, {}, nullptr},
        {P::riverside, "Riverside", 1, {}, nullptr},
        {P::demio, "Demio", 2, {}, nullptr},
        {P::faceTime, "FaceTime", 1, {"facetime", "facetime-audio"}, "com.apple.FaceTime"},
        {P::phone, "Phone", 0, {"tel"}, nullptr},
    };
    const QList<PlatformDescriptor>& table = MeetingPlatforms::descriptors();
    // Has to stop the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(table.size(), std::size(rows));
    QSet<QString> domains;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const PlatformDescriptor& row = table[i];
        SCOPED_TRACE(rows[i].displayName);
        EXPECT_EQ(row.platform, rows[i].platform);
        EXPECT_EQ(row.displayName, QString::fromUtf8(rows[i].displayName));
        EXPECT_EQ(row.domains.size(), rows[i].domainCount);
        EXPECT_EQ(row.schemes, rows[i].schemes);
        EXPECT_EQ(row.nativeBundleIdentifier,
                  rows[i].bundle ? std::optional<QString>(QString::fromUtf8(rows[i].bundle)) : std::nullopt);
        for (const QString& domain : row.domains) {
            // Entries must be bare host names in lower case. A scheme, port or path in an entry
            // would be no host name and could not equal the host of a link.
            EXPECT_EQ(domain, domain.toLower());
            EXPECT_FALSE(domain.contains(u'/') || domain.contains(u':')) << domain.toStdString();
            domains.insert(domain);
        }
    }
    // The counts in the rows above also add up to 46, so the set lost nothing to duplicates and no
    // domain belongs to two rows. The same holds for the 22 schemes: an index keyed by text would
    // come out smaller if two rows shared one.
    EXPECT_EQ(domains.size(), 46);
    EXPECT_EQ(MeetingPlatforms::domainIndex().size(), 46);
    EXPECT_EQ(MeetingPlatforms::schemeIndex().size(), 22);
}

TEST(MeetingPlatformTable, RawTextsAreExact)
{
    // The 32 rows of the table plus unknown, which has to be the last case.
    EXPECT_EQ(allCases<MeetingPlatform>().size(), 33u);
    EXPECT_EQ(allCases<MeetingPlatform>().back(), MeetingPlatform::unknown);
    for (MeetingPlatform platform : allCases<MeetingPlatform>())
        EXPECT_EQ(fromRawValue<MeetingPlatform>(rawValue(platform)), platform);
    EXPECT_EQ(rawValue(MeetingPlatform::eightByEight), u"eightByEight");
    // Raw texts are matched exactly, case included. "ringcentral" is a scheme in the table but not
    // the raw text of the platform, so it is refused.
    EXPECT_EQ(fromRawValue<MeetingPlatform>(u"Zoom"), std::nullopt);
    EXPECT_EQ(fromRawValue<MeetingPlatform>(u"ringcentral"), std::nullopt);
    EXPECT_EQ(fromRawValue<MeetingPlatform>(u""), std::nullopt);
}

TEST(MeetingPlatformTable, UnknownIsShownAsOther)
{
    // Unknown is not among the table's rows, yet it has a descriptor, so callers can show any
    // platform without treating this one separately.
    const PlatformDescriptor& other = descriptor(MeetingPlatform::unknown);
    EXPECT_EQ(other.platform, MeetingPlatform::unknown);
    EXPECT_EQ(other.displayName, u"Other");
    EXPECT_TRUE(other.domains.isEmpty());
    EXPECT_TRUE(other.schemes.isEmpty());
    EXPECT_EQ(other.nativeBundleIdentifier, std::nullopt);
    EXPECT_EQ(displayName(MeetingPlatform::unknown), u"Other");
    EXPECT_EQ(displayName(MeetingPlatform::eightByEight), u"8x8 Meet");
    EXPECT_EQ(descriptor(MeetingPlatform::phone).id(), u"phone");
}

TEST(MeetingPlatformTable, NativeBundleIdentifiersAndPictures)
{
    // Teams has a second identifier beyond the one in its row, and the row's own comes first. For
    // a platform without a native application the list is empty.
    EXPECT_EQ(descriptor(MeetingPlatform::teams).nativeBundleIdentifiers(),
              (QStringList{"com.microsoft.teams2", "com.microsoft.teams"}));
    EXPECT_EQ(descriptor(MeetingPlatform::zoom).nativeBundleIdentifiers(), QStringList{"us.zoom.xos"});
    EXPECT_TRUE(descriptor(MeetingPlatform::meet).nativeBundleIdentifiers().isEmpty());
    EXPECT_TRUE(descriptor(MeetingPlatform::unknown).nativeBundleIdentifiers().isEmpty());

    EXPECT_EQ(assetName(MeetingPlatform::webex), u"WebexIcon");
    // Not each platform has a picture, so callers must be able to do without one.
    EXPECT_EQ(assetName(MeetingPlatform::slack), std::nullopt);
}

TEST(MeetingPlatformTable, OpenBehaviorsPutTheAppFirstExceptForUnknown)
{
    using B = OpenBehavior;
    // The order is part of the check: the default browser leads, and the named browsers follow in
    // a fixed sequence.
    const QList<OpenBehavior> browsers{B::defaultBrowser, B::chrome, B::firefox, B::brave,
                                       B::vivaldi,        B::edge,   B::opera,   B::safari};
    EXPECT_EQ(availableOpenBehaviors(MeetingPlatform::unknown), browsers);
    // Whether or not the platform has an application of its own.
    for (MeetingPlatform platform : {MeetingPlatform::zoom, MeetingPlatform::whereby, MeetingPlatform::phone})
        EXPECT_EQ(availableOpenBehaviors(platform), QList<OpenBehavior>{B::nativeApp} + browsers);
}

TEST(PlatformDescriptorJson, RoundTripsAndRefusesBadMembers)
{
    const PlatformDescriptor zoom = descriptor(MeetingPlatform::zoom);
    const QJsonObject json = zoom.toJson();
    EXPECT_EQ(json.value(u"nativeBundleIdentifier").toString(), u"us.zoom.xos");
    EXPECT_EQ(PlatformDescriptor::fromJson(json), zoom);

    const QJsonObject meet = descriptor(MeetingPlatform::meet).toJson();
    // An absent identifier is left out of the JSON rather than written as null, and reading the
    // object back gives an equal descriptor.
    EXPECT_FALSE(meet.contains(u"nativeBundleIdentifier"));
    EXPECT_EQ(PlatformDescriptor::fromJson(meet), descriptor(MeetingPlatform::meet));

    // Changes one member of an otherwise valid object, so a refusal can only come from that
    // member.
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject changed = json;
        changed.insert(QString::fromUtf8(key), value);
        return PlatformDescriptor::fromJson(changed);
    };
    EXPECT_EQ(with("platform", "Zoom"), std::nullopt);
    EXPECT_EQ(with("displayName", 1), std::nullopt);
    // One element of the wrong type refuses the whole descriptor; the list is not shortened to the
    // elements that fit.
    EXPECT_EQ(with("domains", QJsonArray{"zoom.us", 3}), std::nullopt);
    EXPECT_EQ(with("schemes", "zoommtg"), std::nullopt);
    // The identifier may be absent, as for Meet above, but if it is there it has to be text.
    // "domains" has no such freedom: removing it below makes the object unreadable.
    EXPECT_EQ(with("nativeBundleIdentifier", true), std::nullopt);
    QJsonObject missing = json;
    missing.remove(u"domains");
    EXPECT_EQ(PlatformDescriptor::fromJson(missing), std::nullopt);
}

} // namespace
} // namespace vantory
