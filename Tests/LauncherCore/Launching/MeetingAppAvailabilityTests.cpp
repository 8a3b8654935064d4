/*
 * Checks how the set of installed meeting apps shapes the per-platform opening choices in
 * MeetingAppSettings. A look-up callback yields the set of installed bundle identifiers, which
 * then goes to the functions that list the main platforms, work out the picker's choice and
 * normalise the stored entries. Entries and the marks for user-configured platforms share the
 * platform's raw value as key, and they are compared separately because normalising can change one
 * without the other. The look-ups are lambdas and the settings are built in memory, so the apps on
 * the test machine have no influence.
 */
#include "LauncherCore/Launching/MeetingAppAvailability.h"

#include <gtest/gtest.h>

using namespace vantory;
using B = OpenBehavior;

namespace {

const QString zoomApp = QStringLiteral("us.zoom.xos");
const QString faceTimeApp = QStringLiteral("com.apple.FaceTime");

// A key in `entries` alone stands for a choice not marked as the user's own; put it in
// `configured` as well to describe a deliberate one. The two may also disagree on purpose, as with
// a mark that has no entry.
MeetingAppSettings section(QMap<QString, B> entries, QSet<QString> configured = {},
                           B defaultBehavior = B::defaultBrowser)
{
    MeetingAppSettings s;
    s.defaultBehavior = defaultBehavior;
    s.behaviorByPlatformID = std::move(entries);
    s.userConfiguredPlatformIDs = std::move(configured);
    // Non-empty values, so that the table test can tell if normalising clears or replaces these
    // two fields.
    s.shortcutCreateMeetingServiceID = QStringLiteral("zoom");
    s.customCreateMeetingURL = QStringLiteral("https://meet.example/new");
    return s;
}

// Every platform but `unknown`, each with the same entry, except those listed.
QMap<QString, B> allPlatforms(B behavior, qsizetype count)
{
    QMap<QString, B> entries;
    for (MeetingPlatform platform : EnumCases<MeetingPlatform>::values) {
        // Skipping once `count` is reached takes the first platforms in enum order. Tests that
        // remove Zoom afterwards rely on it being among them. A count above the number of
        // platforms simply gives them all.
        if (platform == MeetingPlatform::unknown || entries.size() == count)
            continue;
        entries.insert(rawValue(platform), behavior);
    }
    return entries;
}

} // namespace

TEST(MeetingAppAvailabilityTest, InstalledAppsAreTheNativeIdentifiersTheLookupFinds)
{
    // The returned set shows only what was found, so the questions themselves are collected here.
    QStringList asked;
    const std::optional<QSet<QString>> lookedUp =
        MeetingAppAvailability::installedNativeBundleIDs([&](const QString& id) {
            asked.append(id);
            return id == zoomApp || id == QStringLiteral("com.microsoft.teams");
        });
    // ASSERT rather than EXPECT, because dereferencing an empty optional on the next line would be
    // undefined.
    ASSERT_TRUE(lookedUp);
    const QSet<QString> found = *lookedUp;
    EXPECT_EQ(found, (QSet<QString>{zoomApp, QStringLiteral("com.microsoft.teams")}));
    // Both Teams clients are asked for; platforms without an app are not.
    EXPECT_TRUE(asked.contains(QStringLiteral("com.microsoft.teams2")));
    // A list keeps duplicates, so the exact count also catches an identifier that is asked for
    // twice. It has to change when a platform gains or loses a native identifier.
    EXPECT_EQ(asked.size(), 8);
    // Either Teams client counts as the app.
    EXPECT_TRUE(MeetingAppAvailability::hasInstalledNativeApp(MeetingPlatform::teams, found));
    EXPECT_FALSE(MeetingAppAvailability::hasInstalledNativeApp(MeetingPlatform::unknown, found));
    EXPECT_FALSE(MeetingAppAvailability::hasInstalledNativeApp(MeetingPlatform::zoom, {}));
}

// The callback has three answers: true, false and nullopt for "cannot tell". The last must not be
// taken for false, because normalising forgets a native choice whose app is absent, and a failed
// look-up would then wipe the user's entries.
TEST(MeetingAppAvailabilityTest, ALookUpThatCannotTellGivesNoInstalledSet)
{
    // One unanswered look-up is enough: an empty set would read as "every app is gone".
    EXPECT_EQ(MeetingAppAvailability::installedNativeBundleIDs([](const QString& id) -> std::optional<bool> {
                  // Zoom is still reported as found here, yet the result must be nullopt and not a
                  // partial set holding just Zoom.
                  if (id == QStringLiteral("com.cisco.webexmeetings"))
                      return std::nullopt;
                  return id == zoomApp;
              }),
              std::nullopt);
}

TEST(MeetingAppAvailabilityTest, MainPlatformsAndPickerChoices)
{
    using P = MeetingPlatform;
    using C = MeetingAppAvailability::PlatformChoice;
    struct Case {
        const char* name;
        MeetingAppSettings settings;
        QSet<QString> installed;
        // A list, so the order is compared too. Zoom is expected before FaceTime and Jitsi, which
        // is neither the sorted key order of the entries nor an order the unordered installed set
        // could supply.
        QList<P> prominent;
    };
    // An installed app or an entry is each enough for a place in the main list, and the value of
    // the entry does not matter: Webex set to its native app is listed with nothing installed.
    const Case cases[] = {
        {"nothing installed, no entries", section({}), {}, {}},
        {"installed apps without entries", section({}), {faceTimeApp, zoomApp}, {P::zoom, P::faceTime}},
        {"either Teams client", section({}), {QStringLiteral("com.microsoft.teams")}, {P::teams}},
        {"any entry, with or without an app",
         section({{QStringLiteral("meet"), B::defaultBrowser}, {QStringLiteral("webex"), B::nativeApp}}),
         {},
         {P::meet, P::webex}},
        {"unknown last, only through an entry",
         section({{QStringLiteral("unknown"), B::opera}, {QStringLiteral("jitsi"), B::chrome}}),
         {zoomApp},
         {P::zoom, P::jitsi, P::unknown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeetingAppAvailability::prominentPlatforms(c.settings, c.installed), c.prominent);
    }

    // The picker: an entry wins, else the installed app, else the default.
    MeetingAppSettings s = section({{QStringLiteral("zoom"), B::chrome}});
    EXPECT_EQ(MeetingAppAvailability::platformChoice(s, P::zoom, {zoomApp}), C::of(B::chrome));
    EXPECT_EQ(MeetingAppAvailability::platformChoice(s, P::faceTime, {faceTimeApp}), C::of(B::nativeApp));
    EXPECT_EQ(MeetingAppAvailability::platformChoice(s, P::meet, {zoomApp}), C::followsDefault());
    // Following the default means having no entry, while choosing the default browser is an entry
    // of its own that holds even if the default becomes another browser. The picker has to keep
    // the two apart.
    EXPECT_NE(C::followsDefault(), C::of(B::defaultBrowser));

    MeetingAppAvailability::choose(s, P::meet, C::of(B::firefox));
    EXPECT_EQ(s.behaviorByPlatformID.value(QStringLiteral("meet")), B::firefox);
    EXPECT_TRUE(s.userConfiguredPlatformIDs.contains(QStringLiteral("meet")));
    // Going back to the default has to undo both the entry and the mark. Meet has both by now,
    // while Zoom has an entry without a mark, so the two calls cover both situations.
    MeetingAppAvailability::choose(s, P::meet, C::followsDefault());
    MeetingAppAvailability::choose(s, P::zoom, C::followsDefault());
    EXPECT_TRUE(s.behaviorByPlatformID.isEmpty());
    EXPECT_TRUE(s.userConfiguredPlatformIDs.isEmpty());
    // Leaving the main list once its entry is gone.
    EXPECT_EQ(MeetingAppAvailability::prominentPlatforms(s, {}), QList<P>{});
}

TEST(MeetingAppAvailabilityTest, EntriesFollowTheInstalledApps)
{
    struct Case {
        const char* name;
        MeetingAppSettings input;
        QSet<QString> installed;
        QMap<QString, B> entries;
        QSet<QString> configured;
        // No case sets this field, so every result must end with the default browser, including
        // the one whose input default is the native app.
        B defaultBehavior = B::defaultBrowser;
    };
    const QString zoom = QStringLiteral("zoom"), webex = QStringLiteral("webex"), meet = QStringLiteral("meet"),
                  faceTime = QStringLiteral("faceTime"), unknown = QStringLiteral("unknown"),
                  stray = QStringLiteral("notAPlatform");
    // The rules behind the table: a native entry lasts only while its app is installed, marked or
    // not. A browser entry stays, except that an unmarked default browser gives way to an
    // installed app. A platform without an entry turns native once its app is there. A mark
    // without an entry is removed, but a mark under a key that is no platform survives the loss of
    // its entry.
    const Case cases[] = {
        {"installed apps alone become native",
         section({}, {unknown}),
         {zoomApp, faceTimeApp},
         {{zoom, B::nativeApp}, {faceTime, B::nativeApp}},
         {}},
        {"native default becomes the browser", section({}, {}, B::nativeApp), {}, {}, {}},
        {"unconfigured browser choice kept over an installed app",
         section({{zoom, B::chrome}}),
         {zoomApp},
         {{zoom, B::chrome}},
         {}},
        {"unconfigured default browser turns native",
         section({{zoom, B::defaultBrowser}}),
         {zoomApp},
         {{zoom, B::nativeApp}},
         {}},
        {"configured native of a missing app is forgotten", section({{webex, B::nativeApp}}, {webex}), {}, {}, {}},
        {"configured native of an installed app stays",
         section({{zoom, B::nativeApp}}, {zoom}),
         {zoomApp},
         {{zoom, B::nativeApp}},
         {zoom}},
        {"configured browser stays", section({{meet, B::firefox}}, {meet}), {}, {{meet, B::firefox}}, {meet}},
        {"configured key without entry leaves, app installed",
         section({}, {zoom}),
         {zoomApp},
         {{zoom, B::nativeApp}},
         {}},
        {"configured key without entry leaves", section({}, {meet}), {}, {}, {}},
        {"unconfigured native without app dropped", section({{meet, B::nativeApp}}), {}, {}, {}},
        {"stray keys dropped from entries, kept as marks", section({{stray, B::chrome}}, {stray}), {}, {}, {stray}},
        {"unknown native dropped", section({{unknown, B::nativeApp}}, {unknown}), {}, {}, {}},
        {"unknown browser stays", section({{unknown, B::opera}}, {unknown}), {}, {{unknown, B::opera}}, {unknown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeetingAppSettings result = MeetingAppAvailability::normalizedSettings(c.input, c.installed);
        EXPECT_EQ(result.behaviorByPlatformID, c.entries);
        EXPECT_EQ(result.userConfiguredPlatformIDs, c.configured);
        EXPECT_EQ(result.defaultBehavior, c.defaultBehavior);
        // The two create-meeting fields take no part in these rules, so the input itself is the
        // expected value.
        EXPECT_EQ(result.shortcutCreateMeetingServiceID, c.input.shortcutCreateMeetingServiceID);
        EXPECT_EQ(result.customCreateMeetingURL, c.input.customCreateMeetingURL);
    }
}

TEST(MeetingAppAvailabilityTest, ABrowserMostPlatformsCopiedBecomesTheDefault)
{
    // Zoom's app is installed, so 31 platforms are candidates.
    MeetingAppSettings input = section(allPlatforms(B::firefox, 17));
    input.behaviorByPlatformID.remove(QStringLiteral("zoom"));
    // Stops the test if Zoom is no longer among the first 17 platforms, since the removal would
    // then leave 17. Sixteen is the smallest majority of 31: twice 16 is 32, which exceeds 31,
    // while twice 15 is only 30.
    ASSERT_EQ(input.behaviorByPlatformID.size(), 16);
    input.behaviorByPlatformID.insert(QStringLiteral("zoom"), B::safari);
    const MeetingAppSettings adopted = MeetingAppAvailability::normalizedSettings(input, {zoomApp});
    EXPECT_EQ(adopted.defaultBehavior, B::firefox);
    // A missing entry means something else once the default changes, so the entries are rewritten
    // to keep each platform opening where it did. Firefox entries become redundant and go.
    // Platforms without an entry used to follow the default browser and now need that as an
    // explicit entry.
    for (MeetingPlatform platform : EnumCases<MeetingPlatform>::values) {
        const QString key = rawValue(platform);
        SCOPED_TRACE(key.toStdString());
        if (platform == MeetingPlatform::zoom)
            EXPECT_EQ(adopted.behaviorByPlatformID.value(key), B::safari);
        else if (input.behaviorByPlatformID.contains(key))
            EXPECT_FALSE(adopted.behaviorByPlatformID.contains(key));
        else
            EXPECT_EQ(adopted.behaviorByPlatformID.value(key), B::defaultBrowser);
    }
    // The installed app's browser choice now differs from the default: it is the user's own.
    EXPECT_EQ(adopted.userConfiguredPlatformIDs, (QSet<QString>{QStringLiteral("zoom")}));

    // 15 copies of 31 candidates are not most of them.
    MeetingAppSettings fewer = section(allPlatforms(B::firefox, 16));
    fewer.behaviorByPlatformID.remove(QStringLiteral("zoom"));
    EXPECT_EQ(MeetingAppAvailability::normalizedSettings(fewer, {zoomApp}).defaultBehavior, B::defaultBrowser);

    // Copies that differ, or copies of the default browser, adopt nothing.
    MeetingAppSettings mixed = section(allPlatforms(B::chrome, 20));
    // At least 19 Chrome copies remain, more than half of the 32 candidates, so it is the single
    // differing entry that prevents the change and not the number.
    mixed.behaviorByPlatformID.insert(QStringLiteral("meet"), B::defaultBrowser);
    EXPECT_EQ(MeetingAppAvailability::normalizedSettings(mixed, {}).defaultBehavior, B::defaultBrowser);
    EXPECT_EQ(
        MeetingAppAvailability::normalizedSettings(section(allPlatforms(B::defaultBrowser, 32)), {}).defaultBehavior,
        B::defaultBrowser);
    // A default that is already a browser stays as it is.
    EXPECT_EQ(MeetingAppAvailability::normalizedSettings(section(allPlatforms(B::chrome, 32), {}, B::opera), {})
                  .defaultBehavior,
              B::opera);
}

TEST(MeetingAppAvailabilityTest, NormalisedSettingsAreAFixedPoint)
{
    // This input makes the first pass do real work: Webex loses its native entry and its mark
    // because its app is absent, FaceTime gains a native entry, and Zoom keeps Chrome. The second
    // pass must then find nothing left to change.
    const MeetingAppSettings once = MeetingAppAvailability::normalizedSettings(
        section({{QStringLiteral("zoom"), B::chrome}, {QStringLiteral("webex"), B::nativeApp}},
                {QStringLiteral("webex")}),
        {zoomApp, faceTimeApp});
    EXPECT_EQ(MeetingAppAvailability::normalizedSettings(once, {zoomApp, faceTimeApp}), once);
}
