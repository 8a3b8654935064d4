#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkRefresher.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"
#include "LauncherCore/CalendarLinks/Feeds/CompositeCalendarProvider.h"
#include "LauncherCore/CalendarLinks/Feeds/ICSCalendarService.h"
#include "LauncherCore/Repository/FakeCalendarProvider.h"
#include "SettingsCore/Storage/SettingsJson.h"
#include "SettingsCore/Storage/SettingsStore.h"

#include "FeedStoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>

#include <ostream>

#include <stdio.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Route = test::FeedTestServer::Route;

const Uuid teamID = *Uuid::parse(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid otherID = *Uuid::parse(u"0F0F0F0F-1111-4222-8333-444444444444");

// Stands in for the wake and network watches: counts how often each was set up, keeps the
// refresher's callbacks and knows whether the watch it handed out still lives.
struct FakeTriggers {
    int wakeWatches = 0;
    int networkWatches = 0;
    std::function<void()> wake;
    std::function<void(bool)> network;
    QPointer<QObject> wakeWatch;
    QPointer<QObject> networkWatch;

    CalendarLinkRefreshTriggers make()
    {
        CalendarLinkRefreshTriggers triggers;
        triggers.observeWake = [this](std::function<void()> didWake) {
            ++wakeWatches;
            wake = std::move(didWake);
            auto watch = std::make_unique<QObject>();
            wakeWatch = watch.get();
            return watch;
        };
        triggers.monitorNetworkPath = [this](std::function<void(bool)> changed) {
            ++networkWatches;
            network = std::move(changed);
            auto watch = std::make_unique<QObject>();
            networkWatch = watch.get();
            return watch;
        };
        return triggers;
    }
};

class CalendarLinkRefresherTest : public test::FeedStoreTest {
protected:
    CalendarLinkRefresherTest()
    {
        for (const auto& [id, path] : {std::pair{teamID, u"/team.ics"_s}, std::pair{otherID, u"/other.ics"_s}}) {
            saveAddress(id, path);
            server.setRoute(path, Route(200, test::feedBody(2, path.mid(1, 4))));
        }
    }
    ~CalendarLinkRefresherTest() override { refresher.reset(); }

    void makeRefresher(std::chrono::milliseconds interval = CalendarLinkRefresher::defaultInterval)
    {
        refresher = std::make_unique<CalendarLinkRefresher>(
            store, settings, [this] { ++changes; }, triggers.make(), interval);
    }
    void addLink(const Uuid& id, const QString& name, bool enabled = true)
    {
        ASSERT_FALSE(settings.update([&](VantorySettings& s) {
            s.calendars.addLink(CalendarLink{id, name, std::nullopt}, u"#FF9500"_s);
            s.calendars.setCalendarLink(CalendarLink::calendarID(id), enabled);
        }));
    }
    void setEnabled(const Uuid& id, bool enabled)
    {
        ASSERT_FALSE(settings.update(
            [&](VantorySettings& s) { s.calendars.setCalendarLink(CalendarLink::calendarID(id), enabled); }));
    }
    qsizetype downloads(const QString& path) const { return server.requests(path).size(); }
    // Every download asked for so far has reached the server and finished, and the store is idle.
    void settleAt(const QString& path, qsizetype count)
    {
        ASSERT_TRUE(test::spinUntil([&] { return downloads(path) >= count && !refresher->isRefreshing(); }))
            << path.toStdString();
        wait(store->settle());
        EXPECT_EQ(downloads(path), count) << path.toStdString();
    }

    KeyValueStore defaults{home.configHome() + u"/Vantory/defaults.json"_s};
    SettingsStore settings{defaults};
    FakeTriggers triggers;
    int changes = 0;
    std::unique_ptr<CalendarLinkRefresher> refresher;
};

TEST_F(CalendarLinkRefresherTest, LinkStatesFollowTheOnOffMarks)
{
    addLink(teamID, u"Team"_s);
    addLink(otherID, u"Other"_s, false);
    const CalendarLinkRefresher::LinkStates states = CalendarLinkRefresher::linkStates(settings.settings());
    EXPECT_EQ(states.enabled, QSet<Uuid>{teamID});
    EXPECT_EQ(states.disabled, QSet<Uuid>{otherID});
}

TEST_F(CalendarLinkRefresherTest, AddedLinkShowsAfterTheSystemMeetingsOnceReadyAndGoesWhenDisabled)
{
    auto system = std::make_shared<test::FakeCalendarProvider>();
    system->meetings = {Meeting(Meeting::Fields{.id = u"system-1"_s,
                                                .title = u"From the system"_s,
                                                .startDate = test::storeNow.addSecs(1800),
                                                .endDate = test::storeNow.addSecs(3600),
                                                .calendarIdentifier = u"calendar-1"_s})};
    // The links the provider serves are the enabled ones of the settings, as the application's are.
    auto links = std::make_shared<ICSCalendarService>(
        store,
        [this] {
            QList<CalendarLink> enabled;
            for (const CalendarLink& link : settings.settings().calendars.calendarLinks)
                if (settings.settings().calendars.isCalendarLinkEnabled(link.calendarID()))
                    enabled.append(link);
            return enabled;
        },
        [] { return test::berlin; }, [] { return test::storeNow; });
    CompositeCalendarProvider composite(system, links);
    const auto fetchTitles = [&] {
        QStringList titles;
        for (const Meeting& meeting : wait(composite.fetchMeetings(2, 0, true, true, true, {})).meetings)
            titles.append(meeting.title());
        return titles;
    };

    makeRefresher();
    refresher->start();
    EXPECT_EQ(fetchTitles(), QStringList{u"From the system"_s});

    addLink(teamID, u"Team"_s);
    settleAt(u"/team.ics"_s, 1);
    ASSERT_TRUE(test::spinUntil([&] { return changes > 0; })) << "a link that changed reports it";
    // The first fetch may ask the store to prepare the window; what it prepares arrives with a
    // readiness report, as in the application's full refresh.
    if (fetchTitles().size() == 1) {
        const int before = changes;
        ASSERT_TRUE(test::spinUntil([&] { return changes > before; }));
    }
    EXPECT_EQ(fetchTitles(), (QStringList{u"From the system"_s, u"team 0"_s, u"team 1"_s}));

    setEnabled(teamID, false);
    EXPECT_EQ(fetchTitles(), QStringList{u"From the system"_s}) << "a disabled link's meetings go at once";
}

TEST_F(CalendarLinkRefresherTest, StartingTwiceSetsUpEverythingOnceAndLaunchDownloadsOnlyEnabledLinks)
{
    addLink(teamID, u"Team"_s);
    addLink(otherID, u"Other"_s, false);
    makeRefresher();
    refresher->start();
    refresher->start();
    EXPECT_TRUE(refresher->isStarted());
    EXPECT_EQ(triggers.wakeWatches, 1);
    EXPECT_EQ(triggers.networkWatches, 1);
    settleAt(u"/team.ics"_s, 1);
    EXPECT_EQ(downloads(u"/other.ics"_s), 0) << "a disabled link is never downloaded";

    // One subscription: enabling the other link downloads it once.
    setEnabled(otherID, true);
    settleAt(u"/other.ics"_s, 1);
    EXPECT_EQ(downloads(u"/team.ics"_s), 1);
}

TEST_F(CalendarLinkRefresherTest, ARefreshDuringARefreshDownloadsOnceAndOnlyTheFirstCallerReportsIt)
{
    addLink(teamID, u"Team"_s);
    makeRefresher();
    // Not started: the readiness reports stay with the test's own handler, so `changes` counts
    // only what the refreshes report.
    auto parsing = std::make_shared<QSemaphore>();
    *beforeParse = [parsing] { parsing->tryAcquire(1, 30'000); };
    auto first = refresher->refresh(teamID);
    ASSERT_TRUE(test::spinUntil([&] { return parses->load() == 1; }));
    auto second = refresher->refreshAll();
    parsing->release();
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    EXPECT_EQ(downloads(u"/team.ics"_s), 1);
    EXPECT_EQ(changes, 1);

    // Two links that change in one refresh report twice.
    server.setRoute(u"/team.ics"_s, Route(200, test::feedBody(3, u"team"_s)));
    addLink(otherID, u"Other"_s);
    *beforeParse = {};
    QCoro::waitFor(refresher->refreshAll());
    EXPECT_EQ(changes, 3);
}

TEST_F(CalendarLinkRefresherTest, TheNetworkReturningDownloadsButItsFirstReportDoesNot)
{
    addLink(teamID, u"Team"_s);
    makeRefresher();
    refresher->start();
    settleAt(u"/team.ics"_s, 1);

    triggers.network(true);
    triggers.network(false);
    // Nothing has come back yet: the first report and a loss download nothing.
    QCoreApplication::processEvents();
    wait(store->settle());
    EXPECT_EQ(downloads(u"/team.ics"_s), 1);
    triggers.network(true);
    settleAt(u"/team.ics"_s, 2);
    triggers.network(true);
    triggers.wake();
    // Satisfied after satisfied does nothing; a wake downloads.
    settleAt(u"/team.ics"_s, 3);
}

TEST_F(CalendarLinkRefresherTest, EnablingALinkDownloadsItOnceAndEnablingThenDisablingDownloadsNothing)
{
    addLink(teamID, u"Team"_s, false);
    addLink(otherID, u"Other"_s, false);
    makeRefresher();
    refresher->start();
    setEnabled(otherID, true);
    setEnabled(otherID, false);
    setEnabled(teamID, true);
    settleAt(u"/team.ics"_s, 1);
    EXPECT_EQ(downloads(u"/other.ics"_s), 0);
    // A change of colour reaches neither the store nor the server.
    ASSERT_FALSE(settings.update([](VantorySettings& s) {
        s.calendars.calendarColorOverrides.insert(CalendarLink::calendarID(teamID), u"#000000"_s);
    }));
    settleAt(u"/team.ics"_s, 1);
}

TEST_F(CalendarLinkRefresherTest, TheTimerDownloadsAgainUntilStopped)
{
    addLink(teamID, u"Team"_s);
    makeRefresher(std::chrono::milliseconds(50));
    refresher->start();
    ASSERT_TRUE(test::spinUntil([&] { return downloads(u"/team.ics"_s) >= 3; }));
    refresher->stop();
    EXPECT_FALSE(refresher->isStarted());
    EXPECT_TRUE(triggers.wakeWatch.isNull()) << "stop ends the wake watch";
    EXPECT_TRUE(triggers.networkWatch.isNull()) << "stop ends the network watch";
    wait(store->settle());
    const qsizetype before = downloads(u"/team.ics"_s);
    // A late request finds the refresher stopped.
    QCoro::waitFor(refresher->refreshAll());
    wait(store->settle());
    EXPECT_EQ(downloads(u"/team.ics"_s), before);
}

TEST_F(CalendarLinkRefresherTest, StopCancelsARunningDownloadAndSilencesReadiness)
{
    server.setRoute(u"/team.ics"_s, Route(200, test::feedBody(2, u"team"_s)).stallingAfter(10));
    addLink(teamID, u"Team"_s);
    makeRefresher();
    refresher->start();
    ASSERT_TRUE(test::spinUntil([&] { return downloads(u"/team.ics"_s) == 1; }));
    auto waiting = refresher->refresh(teamID);
    refresher->stop();
    QCoro::waitFor(std::move(waiting));
    wait(store->settle());
    EXPECT_EQ(changes, 0);

    // The store's readiness reports no longer reach the application.
    server.setRoute(u"/team.ics"_s, Route(200, test::feedBody(2, u"team"_s)));
    ASSERT_TRUE(refresh(teamID));
    wait(store->settle());
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);

    // Started again, it works as before.
    refresher->start();
    EXPECT_EQ(triggers.wakeWatches, 2);
    settleAt(u"/team.ics"_s, 3);
    triggers.wake();
    settleAt(u"/team.ics"_s, 4);
}

// Puts a settings file in place from outside, as a user restoring a back-up does: a new file
// renamed over whatever is there.
void putInPlace(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path + u".restored"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()), 0);
}

struct LaunchCase {
    const char* name;
    bool recordWithoutLinks; // else no settings file at all

    friend void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.name; }
};

class CalendarLinkRefresherTakeUpTest : public CalendarLinkRefresherTest,
                                        public ::testing::WithParamInterface<LaunchCase> { };

// A back-up put back while the application runs is taken up, and its links are downloaded as a
// launch's are: at once, and at each refresh after, whatever the launch read. Their cached feeds may
// be gone by then: the launch's clean-up removes the traces of links the record in use does not name
// (here the keyring refuses to delete, as a locked one does, so the addresses stay).
TEST_P(CalendarLinkRefresherTakeUpTest, TheLinksOfARecordTakenUpAreDownloadedAtOnce)
{
    // Cached by an earlier run.
    ASSERT_TRUE(refresh(teamID));
    ASSERT_TRUE(refresh(otherID));
    if (GetParam().recordWithoutLinks) {
        ASSERT_FALSE(settings.save(VantorySettings::defaults()));
    }
    secrets->setFailsRemovals(true);
    makeRefresher();
    refresher->start();
    // The launch's clean-up.
    if (const auto pass = CalendarLinkCleanup::reconcileSaved(settings, secrets, *store, [](const QString&) {})) {
        ASSERT_TRUE(test::spinUntil([&] { return pass->isFinished(); }));
    }

    VantorySettings backUp = VantorySettings::defaults();
    backUp.calendars.addLink(CalendarLink{teamID, u"Team"_s, std::nullopt}, u"#FF9500"_s);
    backUp.calendars.addLink(CalendarLink{otherID, u"Other"_s, std::nullopt}, u"#34C759"_s);
    putInPlace(defaults.filePath(),
               QJsonDocument(QJsonObject{{QString::fromUtf16(SettingsStore::defaultKey),
                                          KeyValueStore::storedForm(SettingsJson::encode(backUp))}})
                   .toJson());
    // As when Settings opens, or at the next write.
    ASSERT_TRUE(settings.takeUpStoredRecord().takenUp);

    settleAt(u"/team.ics"_s, 2);
    settleAt(u"/other.ics"_s, 2);
    for (const Uuid& id : {teamID, otherID}) {
        EXPECT_TRUE(status(id).lastSuccess) << id.text().toStdString();
        const std::optional<FeedOccurrences> shown = occurrencesSoon(id);
        ASSERT_TRUE(shown) << id.text().toStdString();
        EXPECT_EQ(shown->occurrences.size(), 2);
    }

    // The menu's Refresh.
    QCoro::waitFor(refresher->refreshAll());
    settleAt(u"/team.ics"_s, 3);
    settleAt(u"/other.ics"_s, 3);
}

INSTANTIATE_TEST_SUITE_P(Launch, CalendarLinkRefresherTakeUpTest,
                         ::testing::Values(LaunchCase{"WithoutSettingsFile", false},
                                           LaunchCase{"WithARecordWithoutLinks", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantory
