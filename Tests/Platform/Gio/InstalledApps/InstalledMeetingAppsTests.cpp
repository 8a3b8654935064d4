/*
 * Checks which meeting apps are found in a throw-away XDG folder tree, and what the settings
 * become once they are normalised against those apps. The fixture builds the tree once and keeps
 * it in a static member, so the tests share it. Most of them obtain a set of app ids through
 * `installed()`, which feeds `GioWorkspace::isInstalled` to `MeetingAppAvailability`, and pass
 * that set on to `normalizedSettings` or `prominentPlatforms`. The set is optional: it is
 * empty-handed when a folder cannot be read, so each test asserts or compares it before use. A
 * test that changes the tree has to restore it, or the others would see different apps.
 */
#include "LauncherCore/Launching/MeetingAppAvailability.h"
#include "Platform/Gio/GioWorkspace.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <memory>

namespace vantory {
namespace {

using B = OpenBehavior;
using P = MeetingPlatform;

// These ids are the keys passed to GioWorkspace and the members of the set that `installed()`
// returns. They are not desktop file names: this one is found as Zoom.desktop.
const QString zoomApp = u"us.zoom.xos"_qs;
const QString teamsClassicApp = u"com.microsoft.teams"_qs;
// No desktop file here is named after this app, so it is found only through the "facetime" entry
// in mimeapps.list.
const QString faceTimeApp = u"com.apple.FaceTime"_qs;

// Throw-away XDG folders as a desktop lays them out:
//  - the distribution's folder, with Zoom's and the classic Teams client's desktop files and a
//    Webex-like file under a name the table does not know;
//  - a Flatpak export folder, with Firefox's Flatpak id;
//  - a folder with no applications yet, where a test puts one that cannot be read;
//  - the user's choice of a handler for "facetime" links, which stands in for FaceTime's app.
// GIO reads the folder list once per process, so it is set before its first use.
class InstalledMeetingAppsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder has to outlive each test, because the environment variables set below hold
        // paths inside it.
        root_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(root_->isValid());
        const QString base = root_->path();
        // "later" is made without an "applications" folder below it, while the other data folders
        // get theirs at once. That leaves the place free for a link or a folder made by the
        // unreadable-folder test.
        for (const char* folder : {"data/applications", "distribution/applications", "flatpak/applications", "later",
                                   "config", "system-config"})
            ASSERT_TRUE(QDir().mkpath(base + u'/' + QString::fromUtf8(folder)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(base + u"/data"_qs));
        // XDG_DATA_DIRS is one colon-separated list, so a single variable names three folders.
        // Setting it replaces the machine's own folders, which keeps applications installed there
        // out of the results.
        qputenv("XDG_DATA_DIRS",
                QFile::encodeName(base + u"/distribution:"_qs + base + u"/flatpak:"_qs + base + u"/later"_qs));
        // Both configuration variables are redirected too; otherwise the default handlers chosen
        // on the machine running the tests could decide which schemes have an app.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + u"/config"_qs));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(base + u"/system-config"_qs));

        writeApplication(u"distribution/applications/Zoom.desktop"_qs);
        writeApplication(u"distribution/applications/teams.desktop"_qs);
        // This name must stay different from any id known for Webex, since a test expects Webex to
        // count as not installed although this file exists.
        writeApplication(u"distribution/applications/webex-meetings-helper.desktop"_qs);
        writeApplication(u"flatpak/applications/org.mozilla.firefox.desktop"_qs);
        writeApplication(u"data/applications/vantory-test-facetime.desktop"_qs);
        // The file object closes when this function returns, which flushes the text to disk before
        // a test makes GIO read it.
        QFile defaults(base + u"/config/mimeapps.list"_qs);
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write("[Default Applications]\nx-scheme-handler/facetime=vantory-test-facetime.desktop\n");
    }

    static void TearDownTestSuite() { root_.reset(); }

    // The path is relative to the root and its folder must already exist. A failed assertion
    // leaves only this function, so the set-up goes on and the failure is reported by itself.
    static void writeApplication(const QString& path)
    {
        QFile file(root_->path() + u'/' + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Exec names a program that really exists, because GIO does not load an entry whose
        // program it cannot find. The tests here look the entry up and never launch it.
        file.write("[Desktop Entry]\nType=Application\nName=Stand-in\nExec=/bin/true %u\n");
    }

    // Asks about the apps afresh on each call, which lets a test compare the answer before, during
    // and after a change to the folders. The result is nullopt, not a smaller set, when an app's
    // absence cannot be established.
    static std::optional<QSet<QString>> installed()
    {
        return MeetingAppAvailability::installedNativeBundleIDs(&GioWorkspace::isInstalled);
    }

    static inline std::unique_ptr<QTemporaryDir> root_;
};

// Entries count as not chosen by the user unless their key is also in `configured`. The defaults
// therefore describe settings that nobody has touched.
MeetingAppSettings section(QMap<QString, B> entries, QSet<QString> configured = {},
                           B defaultBehavior = B::defaultBrowser)
{
    MeetingAppSettings s;
    s.defaultBehavior = defaultBehavior;
    s.behaviorByPlatformID = std::move(entries);
    s.userConfiguredPlatformIDs = std::move(configured);
    // These two values have nothing to do with installed apps. They are filled in so that a
    // normalisation that dropped or reset them would fail the comparison with its input.
    s.shortcutCreateMeetingServiceID = u"teams"_qs;
    s.customCreateMeetingURL = u"https://rooms.example/new-room"_qs;
    return s;
}

// The first `count` platforms without an installed app here (all but Zoom, Teams, FaceTime and
// `unknown`), each with `behavior`.
QMap<QString, B> candidates(B behavior, qsizetype count)
{
    // The size of the map serves as the counter, so platforms are taken in the order of the enum's
    // values. Asking for more than there are simply returns them all.
    QMap<QString, B> entries;
    for (P platform : EnumCases<P>::values) {
        if (platform == P::unknown || platform == P::zoom || platform == P::teams || platform == P::faceTime)
            continue;
        if (entries.size() < count)
            entries.insert(rawValue(platform), behavior);
    }
    return entries;
}

TEST_F(InstalledMeetingAppsTest, AppsAreFoundByDesktopFileIdOrTheirSchemesHandler)
{
    // The distribution's id, the classic Teams client (either client counts), and FaceTime through
    // the handler of its first scheme; Webex's file has a name of its own and is not the app.
    EXPECT_EQ(installed(), (QSet<QString>{zoomApp, teamsClassicApp, faceTimeApp}));
    EXPECT_EQ(GioWorkspace::findApplication(zoomApp), u"Zoom.desktop"_qs);
    // The answer is an optional bool, and comparing it with false demands a definite no; nullopt,
    // meaning undecided, would fail here.
    EXPECT_EQ(GioWorkspace::isInstalled(u"com.cisco.webexmeetings"_qs), false);
    // A Flatpak's id, for the browsers of the open behaviours.
    EXPECT_EQ(GioWorkspace::findApplication(u"org.mozilla.firefox"_qs), u"org.mozilla.firefox.desktop"_qs);
    // True although "later" has no "applications" folder: a missing folder hides nothing, unlike
    // one that exists and cannot be read.
    EXPECT_TRUE(GioWorkspace::applicationFoldersReadable());
}

TEST_F(InstalledMeetingAppsTest, SettingsAreNormalisedAgainstTheAppsFound)
{
    const std::optional<QSet<QString>> found = installed();
    ASSERT_TRUE(found);
    const QString zoom = u"zoom"_qs, teams = u"teams"_qs, faceTime = u"faceTime"_qs, webex = u"webex"_qs,
                  meet = u"meet"_qs, jitsi = u"jitsi"_qs, unknown = u"unknown"_qs, stray = u"notAPlatform"_qs;
    // Each installed app ends up with a native entry unless a browser was chosen for it, so this
    // map is the base of every expected result below.
    const QMap<QString, B> apps{{zoom, B::nativeApp}, {teams, B::nativeApp}, {faceTime, B::nativeApp}};
    // Inserting a map overwrites equal keys. With {zoom: chrome} the result keeps teams and
    // faceTime native and has chrome for zoom, still three entries.
    const auto with = [&](QMap<QString, B> more) {
        QMap<QString, B> entries = apps;
        entries.insert(more);
        return entries;
    };
    // `entries`, `configured` and `defaultBehavior` are expected results. No row sets the last
    // one, so each expects the default browser, even the row whose input default is the native
    // app.
    struct Case {
        const char* name;
        MeetingAppSettings input;
        QMap<QString, B> entries;
        QSet<QString> configured;
        B defaultBehavior = B::defaultBrowser;
    };
    // An entry and its configured mark are judged together. Webex set to native and marked loses
    // both, as Webex is not in the found set; teams in the same state keeps both. Zoom marked
    // without an entry gets the native entry but loses the mark, because there is no choice left
    // to remember.
    const Case cases[] = {
        {"installed apps alone open natively", section({}, {unknown}), apps, {}},
        {"a native-app default becomes the default browser", section({}, {}, B::nativeApp), apps, {}},
        {"an unconfigured browser choice stays over the app",
         section({{zoom, B::chrome}}),
         with({{zoom, B::chrome}}),
         {}},
        {"an unconfigured default browser turns native", section({{zoom, B::defaultBrowser}}), apps, {}},
        {"a configured app that is missing is forgotten", section({{webex, B::nativeApp}}, {webex}), apps, {}},
        {"a configured app that is installed stays", section({{teams, B::nativeApp}}, {teams}), apps, {teams}},
        {"a configured browser stays, app or not",
         section({{zoom, B::firefox}, {meet, B::edge}}, {zoom, meet}),
         with({{zoom, B::firefox}, {meet, B::edge}}),
         {zoom, meet}},
        {"a configured mark without an entry goes", section({}, {zoom, meet}), apps, {}},
        {"an unconfigured native choice without its app goes", section({{webex, B::nativeApp}}), apps, {}},
        {"an unconfigured browser without an app stays", section({{jitsi, B::brave}}), with({{jitsi, B::brave}}), {}},
        {"entries under other keys go, their marks stay", section({{stray, B::chrome}}, {stray}), apps, {stray}},
        {"unknown's native choice goes", section({{unknown, B::nativeApp}}, {unknown}), apps, {}},
        {"unknown's browser stays", section({{unknown, B::opera}}, {unknown}), with({{unknown, B::opera}}), {unknown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeetingAppSettings once = MeetingAppAvailability::normalizedSettings(c.input, *found);
        EXPECT_EQ(once.behaviorByPlatformID, c.entries);
        EXPECT_EQ(once.userConfiguredPlatformIDs, c.configured);
        EXPECT_EQ(once.defaultBehavior, c.defaultBehavior);
        EXPECT_EQ(once.shortcutCreateMeetingServiceID, c.input.shortcutCreateMeetingServiceID);
        EXPECT_EQ(once.customCreateMeetingURL, c.input.customCreateMeetingURL);
        // A second run changes nothing.
        EXPECT_EQ(MeetingAppAvailability::normalizedSettings(once, *found), once);
    }
}

TEST_F(InstalledMeetingAppsTest, ABrowserMostUnconfiguredPlatformsCopiedBecomesTheDefault)
{
    // Adoption concerns the platforms without an app, so the outcome depends on exactly which apps
    // the fixture provides; one more app would change the count of candidates.
    const std::optional<QSet<QString>> found = installed();
    ASSERT_TRUE(found);
    // 29 candidates (32 platforms but the three with an app): 15 copies are most of them.
    MeetingAppSettings input = section(candidates(B::firefox, 15));
    // Zoom has an app, so its differing browser is no vote against firefox. The value is kept and
    // becomes a configured choice, as it would otherwise look like a leftover.
    input.behaviorByPlatformID.insert(u"zoom"_qs, B::safari);
    input.behaviorByPlatformID.insert(u"faceTime"_qs, B::nativeApp);
    const MeetingAppSettings adopted = MeetingAppAvailability::normalizedSettings(input, *found);
    EXPECT_EQ(adopted.defaultBehavior, B::firefox);
    // The copies of firefox are dropped because the new default covers them. Platforms without an
    // entry used to follow the old default, so they need an explicit default-browser entry, or the
    // new default would silently move them to firefox.
    for (P platform : EnumCases<P>::values) {
        const QString key = rawValue(platform);
        SCOPED_TRACE(key.toStdString());
        if (platform == P::zoom)
            EXPECT_EQ(adopted.behaviorByPlatformID.value(key), B::safari);
        else if (platform == P::teams || platform == P::faceTime)
            EXPECT_EQ(adopted.behaviorByPlatformID.value(key), B::nativeApp);
        else if (input.behaviorByPlatformID.contains(key))
            EXPECT_FALSE(adopted.behaviorByPlatformID.contains(key)); // now follows the default
        else
            EXPECT_EQ(adopted.behaviorByPlatformID.value(key), B::defaultBrowser); // keeps its browser
    }
    // The app platform's own browser becomes the user's choice; the native ones do not.
    EXPECT_EQ(adopted.userConfiguredPlatformIDs, QSet<QString>{u"zoom"_qs});
    EXPECT_EQ(MeetingAppAvailability::normalizedSettings(adopted, *found), adopted);

    struct Case {
        const char* name;
        MeetingAppSettings input;
    };
    // A majority alone does not suffice. Whether or not meet is among the first 20 platforms, 19
    // or 20 copies of chrome remain, more than half of 29, so it is the one differing entry that
    // prevents adoption in this case and the next.
    MeetingAppSettings mixed = section(candidates(B::chrome, 20));
    mixed.behaviorByPlatformID.insert(u"meet"_qs, B::safari);
    MeetingAppSettings withDefaultBrowser = section(candidates(B::chrome, 20));
    withDefaultBrowser.behaviorByPlatformID.insert(u"meet"_qs, B::defaultBrowser);
    const Case unchanged[] = {
        {"14 copies of 29 candidates are not most", section(candidates(B::firefox, 14))},
        {"copies of two browsers", mixed},
        {"copies with one default browser", withDefaultBrowser},
        {"copies of the default browser", section(candidates(B::defaultBrowser, 29))},
        {"a default that is a browser already", section(candidates(B::chrome, 29), {}, B::opera)},
    };
    // Only the default is compared with the input. The entries may differ from it, since the
    // installed apps still receive their native entries.
    for (const Case& c : unchanged) {
        SCOPED_TRACE(c.name);
        const MeetingAppSettings result = MeetingAppAvailability::normalizedSettings(c.input, *found);
        EXPECT_EQ(result.defaultBehavior, c.input.defaultBehavior);
        EXPECT_EQ(MeetingAppAvailability::normalizedSettings(result, *found), result);
    }
}

TEST_F(InstalledMeetingAppsTest, MainPlatformsFollowTheAppsFound)
{
    const std::optional<QSet<QString>> found = installed();
    ASSERT_TRUE(found);
    // The settings are passed without being normalised first, so these three appear because they
    // were found and not because of an entry.
    EXPECT_EQ(MeetingAppAvailability::prominentPlatforms(section({}), *found),
              (QList<P>{P::zoom, P::teams, P::faceTime}));
    // The lists are compared in order: meet stands between zoom and teams, so platforms that have
    // an entry are merged into one sequence and not appended after the apps.
    EXPECT_EQ(MeetingAppAvailability::prominentPlatforms(section({{u"unknown"_qs, B::opera}, {u"meet"_qs, B::chrome}}),
                                                         *found),
              (QList<P>{P::zoom, P::meet, P::teams, P::faceTime, P::unknown}));
}

TEST_F(InstalledMeetingAppsTest, AnUnreadableApplicationFolderIsNoAnswer)
{
    // This folder is listed in XDG_DATA_DIRS, so whatever appears at its "applications" path is
    // searched. The lambdas below hold this string by reference and must not outlive it.
    const QString later = root_->path() + u"/later"_qs;
    struct Case {
        const char* name;
        // Returns whether the obstacle could be put in place; without it the checks would run
        // against an intact folder. `mend` has to remove it entirely, as the next case creates the
        // same path again.
        std::function<bool()> breakFolder;
        std::function<void()> mend;
    };
    std::vector<Case> cases;
    // A link that leads nowhere readable fails even for the superuser.
    cases.push_back({"a looping link",
                     [&] { return QFile::link(later + u"/applications"_qs, later + u"/applications"_qs); },
                     [&] { QFile::remove(later + u"/applications"_qs); }});
    // The superuser may read a folder whatever its permission bits say, so this case would prove
    // nothing there.
    if (geteuid() != 0) {
        cases.push_back({"a folder without read permission",
                         [&] {
                             return QDir().mkpath(later + u"/applications"_qs)
                                    && QFile::setPermissions(later + u"/applications"_qs, QFileDevice::Permissions());
                         },
                         [&] {
                             // The owner's permissions come back first, because a folder without
                             // them can be neither listed nor emptied.
                             QFile::setPermissions(later + u"/applications"_qs, QFileDevice::ReadOwner
                                                                                    | QFileDevice::WriteOwner
                                                                                    | QFileDevice::ExeOwner);
                             QDir(later + u"/applications"_qs).removeRecursively();
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.breakFolder());
        EXPECT_FALSE(GioWorkspace::applicationFoldersReadable());
        // What is found still counts; what is not found cannot be told apart from hidden.
        EXPECT_EQ(GioWorkspace::isInstalled(zoomApp), true);
        EXPECT_EQ(GioWorkspace::isInstalled(u"com.cisco.webexmeetings"_qs), std::nullopt);
        // One undecided app makes the whole set nullopt although Zoom is still found. A partial
        // set would make normalisation discard the choices for apps that are merely hidden.
        EXPECT_EQ(installed(), std::nullopt);
        c.mend();
        EXPECT_TRUE(GioWorkspace::applicationFoldersReadable());
    }
    // The full set is back once the folders are mended, so no answer from the broken state was
    // kept.
    EXPECT_EQ(installed(), (QSet<QString>{zoomApp, teamsClassicApp, faceTimeApp}));
}

} // namespace
} // namespace vantory
