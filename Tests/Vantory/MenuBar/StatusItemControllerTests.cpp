#include "Vantory/MenuBar/StatusItemController.h"

#include "LauncherCore/Launching/MeetingJoinHistoryModel.h"
#include "LauncherCore/Launching/MeetingLauncher.h"
#include "LauncherCore/Launching/MeetingPlatformUsageModel.h"
#include "LauncherCore/Panel/MeetingListViewModel.h"
#include "LauncherCore/Reminders/NotificationStateStore.h"
#include "LauncherCore/Repository/FakeCalendarProvider.h"
#include "SettingsCore/Storage/SettingsJson.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/RecordingLogSink.h"
#include "Vantory/Container/AppContainer.h"
#include "Vantory/MenuBar/MeetingListPopover.h"
#include "Vantory/MenuBar/MeetingListWindow.h"
#include "Vantory/MenuBar/MinuteTimer.h"
#include "Vantory/MenuBar/RecordingNotificationScheduler.h"
#include "Vantory/Shared/FakeViewClock.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>

#include <QCursor>
#include <QFile>
#include <QFuture>
#include <QGuiApplication>
#include <QPromise>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cstdio>
#include <utility>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

QTimeZone berlin()
{
    return QTimeZone("Europe/Berlin");
}

// Wall time in Berlin on Tuesday 4 March 2025 (UTC+1).
Instant at(int hour, int minute, int second = 0, int msec = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(hour, minute, second, msec), berlin()));
}

Meeting meeting(const QString& name, Instant start, std::optional<QString> link = u"https://zoom.us/j/123456789"_s,
                MeetingPlatform platform = MeetingPlatform::zoom)
{
    return Meeting({.id = u"%1-%2"_s.arg(name).arg(start.secondsSince2001()),
                    .title = name,
                    .startDate = start,
                    .endDate = start.addSecs(1800),
                    .url = link ? Url::parse(*link) : std::nullopt,
                    .platform = platform,
                    .attendeeCount = 3});
}

// What happened, in order, across the fakes: the full refresh's steps leave their marks here.
using Journal = QStringList;

class RecordingWorkspace final : public WorkspaceOpening {
public:
    explicit RecordingWorkspace(Journal& journal) : journal_(journal) { }
    bool open(const Url& url, const std::optional<QString>& bundleIdentifier) override
    {
        opened.append({url.text(), bundleIdentifier});
        journal_.append(u"open "_s + url.text());
        return succeeds;
    }
    bool openOwnAddress(const Url& url) override
    {
        ownAddresses.append(url.text());
        journal_.append(u"open own "_s + url.text());
        return succeeds;
    }
    bool succeeds = true;
    QList<std::pair<QString, std::optional<QString>>> opened;
    QStringList ownAddresses;

private:
    Journal& journal_;
};

class JournalProvider final : public test::FakeCalendarProvider {
public:
    explicit JournalProvider(Journal& journal) : journal_(journal) { }
    QCoro::Task<CalendarFetchResult> fetchMeetings(qint64 daysAhead, qint64 daysBack, bool withoutLinks, bool maybe,
                                                   bool allDay, QSet<QString> calendars) override
    {
        journal_.append(u"fetch"_s);
        return FakeCalendarProvider::fetchMeetings(daysAhead, daysBack, withoutLinks, maybe, allDay,
                                                   std::move(calendars));
    }
    QCoro::Task<std::optional<QList<Meeting>>> meetingsInHand(qint64 daysAhead, qint64 daysBack, bool withoutLinks,
                                                              bool maybe, bool allDay, QSet<QString> calendars) override
    {
        journal_.append(u"in hand"_s);
        return FakeCalendarProvider::meetingsInHand(daysAhead, daysBack, withoutLinks, maybe, allDay,
                                                    std::move(calendars));
    }

private:
    Journal& journal_;
};

// Marks each reminder pass: every pass asks once for the pending notifications. With `holdPasses`
// the answer waits, as from a notification server slow to answer, until the test releases it.
class JournalScheduler final : public NotificationScheduling {
public:
    JournalScheduler(Journal& journal, std::function<Instant()> clock) : journal_(journal), inner_(std::move(clock)) { }
    QCoro::Task<bool> requestAuthorization() override { return inner_.requestAuthorization(); }
    QCoro::Task<> schedule(MeetingNotificationRequest request) override { return inner_.schedule(std::move(request)); }
    void cancel(const QStringList& ids) override { inner_.cancel(ids); }
    QCoro::Task<QStringList> pendingRequestIDs(QString prefix) override
    {
        journal_.append(u"pass"_s);
        if (holdPasses) {
            auto answer = std::make_shared<QPromise<void>>();
            answer->start();
            held_.append(answer);
            QFuture<void> answered = answer->future();
            co_await answered;
        }
        auto listing = inner_.pendingRequestIDs(std::move(prefix));
        const QStringList ids = co_await listing;
        co_return ids;
    }
    void showNotice(const QString& title, const QString& body) override { inner_.showNotice(title, body); }
    void withdrawNotice(const QString& title) override { inner_.withdrawNotice(title); }
    // The identifiers of the notifications pending now; asking counts as no pass.
    QStringList pendingIDs() const { return inner_.pending.keys(); }
    void releasePasses()
    {
        for (const auto& answer : std::exchange(held_, {}))
            answer->finish();
    }
    bool holdPasses = false;

private:
    Journal& journal_;
    test::RecordingNotificationScheduler inner_;
    QList<std::shared_ptr<QPromise<void>>> held_;
};

class RecordingStatusItem final : public StatusItemPresenting {
public:
    explicit RecordingStatusItem(Journal& journal) : journal_(journal) { }
    void install(const StatusItemActions& a) override { actions = a; }
    void show(const StatusItemContent& content) override
    {
        shown.append(content);
        journal_.append(u"title"_s);
    }
    bool hasPlace() const override { return place; }
    // The item finds a place in a panel or loses it, as the panel host or the tray says.
    void placeFound(bool found)
    {
        place = found;
        if (found)
            actions.foundPlace();
        else
            actions.foundNoPlace();
    }
    StatusItemActions actions;
    bool place = true;
    QList<StatusItemContent> shown;

private:
    Journal& journal_;
};

class RecordingCards final : public ReminderCardPresenting {
public:
    explicit RecordingCards(Journal& journal) : journal_(journal) { }
    void present(const NotificationPanelKind& kind, double) override
    {
        journal_.append(u"card "_s + kind.meeting().title());
    }
    void closeReminders(const QString& meetingID) override { closed.append(meetingID); }
    void closeAllReminders() override { }
    QStringList closed;

private:
    Journal& journal_;
};

class FakeSystemChanges final : public SystemChangeObserving {
public:
    void start(Handler h) override { handler = std::move(h); }
    void stop() override { handler = nullptr; }
    void send(SystemChange change)
    {
        if (handler)
            handler(change);
    }
    Handler handler;
};

class StatusItemControllerTest : public ::testing::Test {
protected:
    StatusItemControllerTest() { rebuild(); }
    ~StatusItemControllerTest() override { settle(); }

    // Lets every refresh still under way finish, so none resumes on a fixture that is gone.
    void settle()
    {
        if (provider_) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return journal_.count(u"pass"_s) >= fetches(); }));
        }
    }

    // A new container on new files, without a controller: what a fresh launch finds.
    void rebuild()
    {
        settle();
        controller_.reset();
        container_.reset();
        journal_.clear();
        stateDefaults_ = std::make_unique<KeyValueStore>(dir_.filePath(u"state%1.json"_s.arg(++builds_)));
        AppContainer::Parts parts;
        parts.defaults = std::make_unique<KeyValueStore>(dir_.filePath(u"defaults%1.json"_s.arg(builds_)));
        parts.settingsStore = std::make_unique<SettingsStore>(*parts.defaults);
        EXPECT_FALSE(parts.settingsStore->update([](VantorySettings& s) {
            s.general.timeZoneMode = TimeZoneMode::manual;
            s.general.manualTimeZoneIdentifier = u"Europe/Berlin"_s;
            s.notifications.leadTimeMinutes = 5;
            s.notifications.minAttendeesForNotification = 0;
        }));
        provider_ = std::make_shared<JournalProvider>(journal_);
        parts.calendarProvider = provider_;
        parts.meetingRepository = std::make_shared<MeetingRepository>(provider_, berlin());
        auto workspace = std::make_unique<RecordingWorkspace>(journal_);
        workspace_ = workspace.get();
        parts.workspace = std::move(workspace);
        parts.meetingLauncher = std::make_unique<MeetingLauncher>(*parts.workspace);
        auto scheduler = std::make_unique<JournalScheduler>(journal_, [this] { return clock_.now(); });
        scheduler_ = scheduler.get();
        parts.notificationScheduler = std::move(scheduler);
        SettingsStore* store = parts.settingsStore.get();
        parts.meetingListViewModel = std::make_unique<MeetingListViewModel>(
            parts.meetingRepository, [store] { return LauncherSettings(store->settings()); },
            [this] { return clock_.now(); });
        parts.platformUsage = std::make_unique<MeetingPlatformUsageModel>(*parts.defaults);
        parts.joinHistory = std::make_unique<MeetingJoinHistoryModel>(*parts.defaults, clock_.now());
        container_ = std::make_unique<AppContainer>(std::move(parts));
        QObject::connect(&container_->platformUsage(), &MeetingPlatformUsageModel::usageChanged,
                         [this] { journal_.append(u"usage"_s); });
    }

    StatusItemController& controller()
    {
        if (!controller_) {
            StatusItemController::Views views;
            auto item = std::make_unique<RecordingStatusItem>(journal_);
            statusItem_ = item.get();
            views.statusItem = std::move(item);
            views.makeReminderCards = [this](ReminderCardCallbacks) {
                auto cards = std::make_unique<RecordingCards>(journal_);
                cards_ = cards.get();
                return cards;
            };
            views.closeDetailShowing = [this](const QString& id) { closedDetails_.append(id); };
            views.showMeetingSettings = [this] { ++settingsOpened_; };
            StatusItemController::Environment environment;
            environment.clock = &clock_;
            auto changes = std::make_unique<FakeSystemChanges>();
            systemChanges_ = changes.get();
            environment.systemChanges = std::move(changes);
            environment.clipboardText = [this] { return clipboard_; };
            environment.beep = [this] { ++beeps_; };
            environment.systemTimeZone = &berlin;
            controller_ = std::make_unique<StatusItemController>(*container_, std::function<void()>(), *stateDefaults_,
                                                                 std::move(views), std::move(environment));
        }
        return *controller_;
    }

    // Starts the controller and lets its first refresh finish, and the title the title settings
    // queue at start: a refresh whose snapshot was made before it looked for it runs its course
    // inside start(), before that title.
    void start()
    {
        controller().start();
        waitForRefreshes(1);
        runQueuedWork();
    }

    // Runs the calls queued so far: one queued behind them runs after them.
    static void runQueuedWork()
    {
        QObject context;
        bool ran = false;
        QMetaObject::invokeMethod(
            &context, [&ran] { ran = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran; })) << "the calls queued before did not run";
    }

    int fetches() const { return int(provider_->fetches.size()); }
    // What happened since the journal held `mark` entries, once it ends with a pass and the title
    // after it: a full refresh, or the steps that go on with the meetings in hand, is done.
    // With auto-join on, `meeting` is read at launch and at the next minute, then deleted just before
    // its start: the reads after it wait until the test releases them, and what the provider has in
    // hand has not heard of the deletion yet.
    void deleteJustBeforeItsStart(const Meeting& meeting)
    {
        changeSettings([](VantorySettings& s) { s.notifications.autoJoinAtStart = true; });
        setMeetings({meeting});
        start();
        clock_.advance(MinuteTimer::msecsToNextTick(clock_.now()));
        waitForRefreshes(2);
        setMeetings({});
        provider_->inHand = QList{meeting};
        provider_->holdFetches = true;
    }

    QStringList journalOnceTitled(qsizetype mark)
    {
        const auto since = [&] { return journal_.mid(mark); };
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return since().contains(u"pass"_s) && since().last() == u"title"_s; }, 30'000))
            << since().join(u" | "_s).toStdString();
        return since();
    }
    // The snapshot is made on a thread pool; from the reminder pass to the title a refresh runs
    // without waiting (the fakes answer at once), so a pass seen is a refresh finished.
    void waitForRefreshes(int count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return journal_.count(u"pass"_s) >= count; }))
            << "finished " << journal_.count(u"pass"_s) << " of " << count;
    }

    void setMeetings(QList<Meeting> meetings) { provider_->meetings = std::move(meetings); }
    void changeSettings(const std::function<void(VantorySettings&)>& change)
    {
        ASSERT_FALSE(container_->settingsStore().update(change));
    }
    std::optional<PersistedNotificationState> storedState() const
    {
        return NotificationStateStore::load(*stateDefaults_).state;
    }
    // Puts a back-up of the settings file in place, as a user restoring one does: `settings`, and
    // `state` beside them when given, in a new file renamed over the one in use.
    void putBackUpInPlace(const VantorySettings& settings, const std::optional<PersistedNotificationState>& state)
    {
        const QString file = container_->defaults().filePath();
        const QString backUp = file + u".back-up"_s;
        {
            KeyValueStore store(backUp);
            ASSERT_EQ(store.set(QString::fromUtf16(SettingsStore::defaultKey), SettingsJson::encode(settings)),
                      std::nullopt);
            if (state) {
                ASSERT_EQ(NotificationStateStore::save(*state, store), std::nullopt);
            }
        }
        ASSERT_TRUE(::rename(QFile::encodeName(backUp).constData(), QFile::encodeName(file).constData()) == 0);
    }

    QTemporaryDir dir_;
    int builds_ = 0;
    std::unique_ptr<KeyValueStore> stateDefaults_;
    test::FakeViewClock clock_{at(10, 15, 42)};
    Journal journal_;
    std::shared_ptr<JournalProvider> provider_;
    RecordingWorkspace* workspace_ = nullptr;
    JournalScheduler* scheduler_ = nullptr;
    std::unique_ptr<AppContainer> container_;
    RecordingStatusItem* statusItem_ = nullptr;
    RecordingCards* cards_ = nullptr;
    FakeSystemChanges* systemChanges_ = nullptr;
    QStringList closedDetails_;
    int settingsOpened_ = 0;
    QString clipboard_;
    int beeps_ = 0;
    std::unique_ptr<StatusItemController> controller_;
};

TEST(MinuteTimerTest, AimsHalfASecondPastTheNextWholeMinute)
{
    const struct {
        Instant now;
        qint64 wait;
    } cases[] = {
        {at(10, 15, 42), 18'500},     {at(10, 16, 0, 500), 60'000}, // a tick on time aims at the next minute
        {at(10, 16, 0, 499), 60'001}, // a tick a hair early never aims at the same minute
        {at(10, 16, 0, 0), 60'500}, // the next whole minute, even on the minute
        {at(10, 16, 59, 999), 501},   {Instant::fromMSecsSinceEpoch(-1), 501},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinuteTimer::msecsToNextTick(c.now), c.wait) << c.now.msecsSinceEpoch();
}

TEST_F(StatusItemControllerTest, RefreshesHalfASecondPastEveryMinute)
{
    start();
    EXPECT_EQ(fetches(), 1);
    // Started at 10:15:42: the first tick at 10:16:00.5, then every minute.
    clock_.advance(18'499);
    EXPECT_EQ(fetches(), 1);
    clock_.advance(1);
    EXPECT_EQ(fetches(), 2);
    EXPECT_EQ(clock_.now(), at(10, 16, 0, 500));
    // Each minute's read answers before the next minute.
    waitForRefreshes(2);
    clock_.advance(59'999);
    EXPECT_EQ(fetches(), 2);
    clock_.advance(1);
    EXPECT_EQ(fetches(), 3);
    EXPECT_EQ(clock_.now(), at(10, 17, 0, 500));
    waitForRefreshes(3);
    // Never more than one tick pending.
    EXPECT_EQ(clock_.pendingDelays(), QList<qint64>{60'000});

    controller().stop();
    clock_.advance(600'000);
    EXPECT_EQ(fetches(), 3);
    EXPECT_TRUE(clock_.pendingDelays().isEmpty());
}

TEST_F(StatusItemControllerTest, BurstOfSystemChangesGivesOneRefreshASecondAfterTheLast)
{
    start();
    clock_.advance(1'000); // 10:15:43
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            clock_.advance(200);
        systemChanges_->send(SystemChange::calendarStoreChanged);
    }
    clock_.advance(999);
    EXPECT_EQ(fetches(), 1);
    clock_.advance(1);
    EXPECT_EQ(fetches(), 2);
    waitForRefreshes(2);
    clock_.advance(5'000);
    EXPECT_EQ(fetches(), 2);

    // A change during a running refresh schedules its own run, whose read follows the one under way.
    provider_->holdFetches = true;
    systemChanges_->send(SystemChange::timeZoneChanged);
    clock_.advance(1'000);
    EXPECT_EQ(fetches(), 3);
    systemChanges_->send(SystemChange::dayChanged);
    clock_.advance(1'000);
    EXPECT_EQ(fetches(), 3);
    provider_->release(0, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetches() == 4; }, 30'000))
        << "the change during the refresh ran no refresh";
    provider_->release(1, {});
}

TEST_F(StatusItemControllerTest, ClockJumpAndWakeRealignTheMinuteTimer)
{
    start();
    // The clock is set back by a quarter of an hour at 10:15:50: the next tick comes at 10:01:00.5
    // of the new clock, not 18 s of elapsed time after the old aim.
    clock_.advance(8'000);
    clock_.setWallClock(at(10, 0, 50));
    systemChanges_->send(SystemChange::clockChanged);
    EXPECT_EQ(clock_.pendingDelays(), (QList<qint64>{1'000, 10'500}));
    clock_.advance(1'000);
    EXPECT_EQ(fetches(), 2); // the coalesced refresh
    waitForRefreshes(2);
    clock_.advance(9'500);
    EXPECT_EQ(fetches(), 3);
    EXPECT_EQ(clock_.now(), at(10, 1, 0, 500));
    waitForRefreshes(3);

    // Asleep from 10:01:05 until 10:40:10: one refresh about a second after the wake, the timer aimed
    // at 10:41:00.5.
    clock_.advance(4'500);
    clock_.sleep(39 * 60'000 + 5'000);
    ASSERT_EQ(clock_.now(), at(10, 40, 10));
    systemChanges_->send(SystemChange::didWake);
    systemChanges_->send(SystemChange::clockChanged);
    systemChanges_->send(SystemChange::dayChanged);
    EXPECT_EQ(clock_.pendingDelays(), (QList<qint64>{1'000, 50'500}));
    clock_.advance(1'000);
    EXPECT_EQ(fetches(), 4);
    waitForRefreshes(4);
    clock_.advance(49'500);
    EXPECT_EQ(fetches(), 5);
    EXPECT_EQ(clock_.now(), at(10, 41, 0, 500));
}

TEST_F(StatusItemControllerTest, FullRefreshRunsItsStepsInOrder)
{
    changeSettings([](VantorySettings& s) { s.notifications.autoJoinAtStart = true; });
    // "Standup" starts now and is joined by itself; "Review" is due for its card (5 minutes ahead).
    clock_.setWallClock(at(10, 0, 10));
    const QList<Meeting> meetings{meeting(u"Standup"_s, at(10, 0)), meeting(u"Review"_s, at(10, 5))};
    controller();
    journal_.clear();
    // The calendar answers once the start's own titles are in: the snapshot is made on a thread
    // pool, and one ready before the refresh looks for it lets the refresh run its course inside
    // start(), ahead of them.
    provider_->holdFetches = true;
    controller().start();
    // A first title at once, without waiting for the calendar; then the title settings' own.
    EXPECT_EQ(journal_, (QStringList{u"fetch"_s, u"title"_s})) << journal_.join(u" | "_s).toStdString();
    runQueuedWork();
    EXPECT_EQ(journal_, (QStringList{u"fetch"_s, u"title"_s, u"title"_s})) << journal_.join(u" | "_s).toStdString();
    provider_->release(0, meetings);
    waitForRefreshes(1);
    // The join shows its pill at once.
    EXPECT_EQ(journal_,
              (QStringList{u"fetch"_s, u"title"_s, u"title"_s, u"usage"_s, u"open https://zoom.us/j/123456789"_s,
                           u"title"_s, u"card Review"_s, u"pass"_s, u"title"_s}))
        << journal_.join(u" | "_s).toStdString();
}

// A calendar that does not answer holds the full refresh's read: what goes by the time goes on
// with the meetings in hand after the grace, in the full refresh's order (auto-join, the reminder
// pass, the title), whether the provider can tell them (what it has differs from the list) or not
// (the list's own); and all of it runs again once the read answers.
TEST_F(StatusItemControllerTest, WhileTheReadHangsTheMinuteGoesOnWithTheMeetingsInHand)
{
    // "Standup" starts at 10:17 and is joined by itself; "Review" is due for its card at 10:17.
    const QList<Meeting> due{meeting(u"Standup"_s, at(10, 17)), meeting(u"Review"_s, at(10, 22))};
    const struct {
        const char* name;
        QList<Meeting> listed;
        std::optional<QList<Meeting>> inHand;
        QStringList onceRead;
    } cases[] = {
        {"the provider cannot tell", due, std::nullopt, {u"pass"_s, u"title"_s}},
        {"meetings in hand that the list lacks",
         {meeting(u"Lunch"_s, at(12, 0))},
         due,
         {u"usage"_s, u"pass"_s, u"title"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        clock_.setWallClock(at(10, 15, 42));
        changeSettings([](VantorySettings& s) { s.notifications.autoJoinAtStart = true; });
        setMeetings(c.listed);
        start();
        clock_.advance(MinuteTimer::msecsToNextTick(clock_.now()));
        waitForRefreshes(2);

        provider_->holdFetches = true;
        provider_->inHand = c.inHand;
        const qsizetype tick = journal_.size();
        clock_.advance(MinuteTimer::msecsToNextTick(clock_.now()));
        ASSERT_EQ(clock_.now(), at(10, 17, 0, 500));
        clock_.advance(StatusItemController::readGraceMSecs - 1);
        EXPECT_EQ(journal_.mid(tick), QStringList{u"fetch"_s});
        clock_.advance(1);
        EXPECT_EQ(journalOnceTitled(tick), (QStringList{u"fetch"_s, u"in hand"_s, u"open https://zoom.us/j/123456789"_s,
                                                        u"title"_s, u"card Review"_s, u"pass"_s, u"title"_s}));
        EXPECT_EQ(statusItem_->shown.last().now, at(10, 17, 3, 500)) << "the title kept an older time";

        // The calendar answers: the full refresh runs its steps, and nothing is joined or shown twice.
        const qsizetype read = journal_.size();
        provider_->release(0, due);
        EXPECT_EQ(journalOnceTitled(read), c.onceRead);
        EXPECT_EQ(workspace_->opened.size(), 1);
        provider_->holdFetches = false;
    }
}

// A meeting deleted seconds before its start is judged on the fresh read when it answers within
// the grace, and the meetings in hand, which still hold it, never come into it; only a read that
// hangs past the grace leaves the minute to them.
TEST_F(StatusItemControllerTest, AReadWithinTheGraceDecidesAloneWhatIsJoined)
{
    const Meeting standup = meeting(u"Standup"_s, at(10, 17));
    const struct {
        const char* name;
        bool answersWithinGrace;
        QStringList journal;
        qsizetype opened;
    } cases[] = {
        {"the read answers within the grace", true, {u"fetch"_s, u"pass"_s, u"title"_s}, 0},
        {"the read hangs past the grace",
         false,
         {u"fetch"_s, u"in hand"_s, u"open https://zoom.us/j/123456789"_s, u"title"_s, u"pass"_s, u"title"_s},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        clock_.setWallClock(at(10, 15, 42));
        ASSERT_NO_FATAL_FAILURE(deleteJustBeforeItsStart(standup));
        // The notification server is slow to answer the passes: the refresh lasts past the grace.
        scheduler_->holdPasses = true;
        const qsizetype tick = journal_.size();
        clock_.advance(MinuteTimer::msecsToNextTick(clock_.now()));
        if (c.answersWithinGrace) {
            provider_->release(0, {});
            ASSERT_TRUE(QTest::qWaitFor([&] { return journal_.mid(tick).contains(u"pass"_s); }, 30'000));
            EXPECT_EQ(clock_.pendingDelays(), QList<qint64>{60'000}) << "the grace outlived the read";
        }
        clock_.advance(StatusItemController::readGraceMSecs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return journal_.mid(tick).contains(u"pass"_s); }, 30'000));
        // Anything the grace could have set off has run.
        runQueuedWork();
        scheduler_->releasePasses();
        journalOnceTitled(tick);
        EXPECT_EQ(journal_.mid(tick), c.journal) << journal_.mid(tick).join(u" | "_s).toStdString();
        EXPECT_EQ(workspace_->opened.size(), c.opened);

        scheduler_->holdPasses = false;
        if (!c.answersWithinGrace) {
            const qsizetype read = journal_.size();
            provider_->release(0, {});
            journalOnceTitled(read);
        }
        provider_->holdFetches = false;
    }
}

// A read that answers after the grace while the meetings in hand are still being gathered
// decides alone: once it is in, they are neither shown nor gone on with.
TEST_F(StatusItemControllerTest, AReadAnsweringWhileTheMeetingsInHandAreGatheredDecidesAlone)
{
    const Meeting standup = meeting(u"Standup"_s, at(10, 17));
    ASSERT_NO_FATAL_FAILURE(deleteJustBeforeItsStart(standup));
    provider_->holdInHand = true;
    const qsizetype tick = journal_.size();
    clock_.advance(MinuteTimer::msecsToNextTick(clock_.now()));
    clock_.advance(StatusItemController::readGraceMSecs);
    EXPECT_EQ(journal_.mid(tick), (QStringList{u"fetch"_s, u"in hand"_s}));
    provider_->release(0, {});
    EXPECT_EQ(journalOnceTitled(tick), (QStringList{u"fetch"_s, u"in hand"_s, u"pass"_s, u"title"_s}));

    // The meetings in hand are made on the repository's one thread ahead of the read of the menu's
    // Refresh asked for now, which brings a meeting of its own: once that refresh has counted its
    // platform, anything the meetings in hand set off has run.
    provider_->releaseInHand(0);
    runQueuedWork();
    provider_->holdFetches = false;
    setMeetings({meeting(u"Lunch"_s, at(12, 0), u"https://meet.google.com/abc-defg-hij"_s, MeetingPlatform::meet)});
    const qsizetype refresh = journal_.size();
    statusItem_->actions.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal_.mid(refresh).contains(u"usage"_s); }, 30'000))
        << journal_.mid(refresh).join(u" | "_s).toStdString();
    journalOnceTitled(refresh);
    EXPECT_EQ(journal_.mid(tick), (QStringList{u"fetch"_s, u"in hand"_s, u"pass"_s, u"title"_s, u"fetch"_s, u"usage"_s,
                                               u"pass"_s, u"title"_s}));
    EXPECT_TRUE(workspace_->opened.isEmpty()) << "the meeting deleted before its start was joined";
}

// A card shown while the read hangs, from the meetings in hand, is the reminder: the notification
// that stood in for it is withdrawn at once, and nothing brings it back once the read is in with the
// meeting's calendar standing as it last gave itself (not among the calendars read).
TEST_F(StatusItemControllerTest, ACardShownWhileTheReadHangsLeavesNoNotificationStandingInForIt)
{
    // Due for its card at 10:16, the minute after the launch; until then a notification stands in.
    const Meeting review = meeting(u"work/review"_s, at(10, 21));
    setMeetings({review});
    start();
    const auto standIns = [&] { return scheduler_->pendingIDs().filter(u"meeting-"_s + review.id() + u'-'); };
    ASSERT_EQ(standIns().size(), 1) << "no notification stood in for the card";

    provider_->holdFetches = true;
    provider_->inHand = QList{review};
    const qsizetype tick = journal_.size();
    clock_.advance(MinuteTimer::msecsToNextTick(clock_.now()));
    clock_.advance(StatusItemController::readGraceMSecs);
    EXPECT_EQ(journalOnceTitled(tick),
              (QStringList{u"fetch"_s, u"in hand"_s, u"card work/review"_s, u"pass"_s, u"title"_s}));
    EXPECT_EQ(standIns(), QStringList()) << "the card shown left its stand-in pending";

    const qsizetype read = journal_.size();
    provider_->release(0, {review}, {{u"home"_s}, false});
    journalOnceTitled(read);
    EXPECT_EQ(journal_.count(u"card work/review"_s), 1);
    EXPECT_EQ(standIns(), QStringList()) << "a notification stands in for the card shown";
    provider_->holdFetches = false;
}

// Minutes that pass while a read hangs start no read of their own: once it answers, one read
// serves them all.
TEST_F(StatusItemControllerTest, TicksWhileAReadHangsShareOneReadAfterIt)
{
    start();
    provider_->holdFetches = true;
    clock_.advance(MinuteTimer::msecsToNextTick(clock_.now()));
    EXPECT_EQ(fetches(), 2);
    for (int minute = 0; minute < 3; ++minute)
        clock_.advance(60'000);
    EXPECT_EQ(clock_.now(), at(10, 19, 0, 500));
    EXPECT_EQ(fetches(), 2) << "a tick started a read beside the one that hangs";
    const qsizetype passes = journal_.count(u"pass"_s);

    provider_->release(0, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetches() == 3; }, 30'000)) << "no read followed the one that hung";
    provider_->release(1, {});
    // The refresh that started the read and the three ticks' are done once each ran its pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal_.count(u"pass"_s) == passes + 4; }, 30'000))
        << journal_.join(u" | "_s).toStdString();
    EXPECT_EQ(fetches(), 3);
    provider_->holdFetches = false;
}

TEST_F(StatusItemControllerTest, JoinRecordsHistoryRemindersAndClosesCards)
{
    const Meeting standup = meeting(u"Standup"_s, at(10, 17));
    setMeetings({standup});
    start();
    ASSERT_EQ(controller().statusJoinPill().kind(), MenuBarJoinPill::Kind::join);
    const int titles = int(statusItem_->shown.size());

    EXPECT_TRUE(controller().join(standup, false));
    EXPECT_EQ(workspace_->opened.size(), 1);
    EXPECT_EQ(container_->joinHistory().joinCount(standup, clock_.now()), 1);
    EXPECT_TRUE(controller().reminders().isJoined(standup.id()));
    ASSERT_TRUE(storedState());
    EXPECT_TRUE(storedState()->reminders.isJoined(standup.id()));
    EXPECT_EQ(cards_->closed, QStringList{standup.id()});
    // The pill shows its joined form at once, not at the next refresh.
    EXPECT_EQ(controller().statusJoinPill().kind(), MenuBarJoinPill::Kind::joined);
    EXPECT_EQ(statusItem_->shown.size(), titles + 1);
}

TEST_F(StatusItemControllerTest, FailedOrImpossibleJoinChangesNothing)
{
    const Meeting standup = meeting(u"Standup"_s, at(10, 17));
    const Meeting noLink = meeting(u"Chat"_s, at(10, 17), std::nullopt, MeetingPlatform::unknown);
    setMeetings({standup});
    start();
    const auto usage = container_->platformUsage().usage();
    workspace_->succeeds = false;
    EXPECT_FALSE(controller().join(standup, false));
    EXPECT_FALSE(controller().join(noLink, false));
    EXPECT_EQ(workspace_->opened.size(), 1); // the meeting without a link never reached the workspace
    EXPECT_EQ(container_->joinHistory().joinCount(standup, clock_.now()), 0);
    EXPECT_EQ(controller().reminders(), MeetingReminderBook());
    EXPECT_TRUE(cards_->closed.isEmpty());
    EXPECT_EQ(controller().statusJoinPill().kind(), MenuBarJoinPill::Kind::join);
    EXPECT_EQ(container_->platformUsage().usage(), usage);
}

TEST_F(StatusItemControllerTest, AutoJoinOpensOnceEvenAfterAFailedLaunch)
{
    for (const bool launchSucceeds : {true, false}) {
        SCOPED_TRACE(launchSucceeds);
        rebuild();
        workspace_->succeeds = launchSucceeds;
        changeSettings([](VantorySettings& s) { s.notifications.autoJoinAtStart = true; });
        clock_.setWallClock(at(10, 0, 30));
        const Meeting standup = meeting(u"Standup"_s, at(10, 0));
        setMeetings({standup});
        test::ScopedLogCapture log;
        start();
        EXPECT_EQ(workspace_->opened.size(), 1);
        EXPECT_TRUE(log.messages().contains(u"auto-joining a zoom meeting starting 2025-03-04 09:00:00 +0000"_s))
            << log.messages().join(u"\n"_s).toStdString();
        // Saved either way, so a restart does not open it again either.
        ASSERT_TRUE(storedState());
        EXPECT_TRUE(storedState()->reminders.autoJoinConsideredMeetingIDs().contains(standup.id()));
        EXPECT_EQ(controller().reminders().isJoined(standup.id()), launchSucceeds);

        // The next minute's refresh, still inside the join window, opens nothing.
        clock_.advance(MinuteTimer::msecsToNextTick(clock_.now()));
        waitForRefreshes(2);
        EXPECT_EQ(workspace_->opened.size(), 1);
    }
}

// A restart whose first refresh reads a calendar link's cached meetings before the calendar store
// answers costs the store's meetings nothing: the auto-joined one is not joined again and still
// shows as joined, and the snoozed card comes back at its time.
TEST_F(StatusItemControllerTest, ARestartThatReadsTheStoreLastKeepsItsMeetingsJoinedAndSnoozed)
{
    const QString linkCalendar = u"ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s;
    const Meeting standup = meeting(u"work/standup"_s, at(10, 0));
    const Meeting review = meeting(u"work/review"_s, at(10, 5));
    const Meeting weekly = meeting(linkCalendar + u":weekly"_s, at(11, 0));
    changeSettings([](VantorySettings& s) { s.notifications.autoJoinAtStart = true; });
    clock_.setWallClock(at(10, 0, 30));
    setMeetings({standup, review, weekly});
    start();
    ASSERT_EQ(workspace_->opened.size(), 1);
    ASSERT_EQ(journal_.count(u"card work/review"_s), 1);
    controller().snoozeNotification(review, 1, clock_.now());
    const MeetingReminderState snoozed = MeetingReminderState::snoozed(at(10, 1, 30));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return storedState() && storedState()->reminders.state(review.id()) == snoozed; }));

    // Quit, and a start at once: the link's cache answers first, the store not yet.
    const QString stateFile = stateDefaults_->filePath();
    rebuild();
    stateDefaults_ = std::make_unique<KeyValueStore>(stateFile);
    changeSettings([](VantorySettings& s) { s.notifications.autoJoinAtStart = true; });
    clock_.setWallClock(at(10, 0, 45));
    setMeetings({weekly});
    provider_->coverage = {{linkCalendar}, false};
    start();
    EXPECT_TRUE(workspace_->opened.isEmpty());
    EXPECT_TRUE(controller().reminders().isJoined(standup.id()));
    ASSERT_TRUE(storedState());
    EXPECT_TRUE(storedState()->reminders.isJoined(standup.id()));
    EXPECT_EQ(storedState()->reminders.state(review.id()), snoozed);

    // The store answers, inside the auto-join window and past the snooze.
    clock_.setWallClock(at(10, 1, 35));
    setMeetings({standup, review, weekly});
    provider_->coverage = CalendarReadCoverage::everything();
    statusItem_->actions.refresh();
    waitForRefreshes(2);
    EXPECT_TRUE(workspace_->opened.isEmpty()) << "the meeting auto-joined before the restart was joined again";
    EXPECT_TRUE(controller().reminders().isJoined(standup.id()));
    EXPECT_EQ(journal_.count(u"card work/review"_s), 1) << journal_.join(u", "_s).toStdString();
}

// A meeting that both a store calendar and a calendar link hold shows as one; when only one of the
// calendars has been read, as at a start, its copy shows alone. Either way it is joined once.
TEST_F(StatusItemControllerTest, AMeetingHeldByTheStoreAndALinkIsAutoJoinedOnceWhicheverCopyShows)
{
    const QString linkCalendar = u"ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s;
    const Meeting stored = meeting(u"work/sync"_s, at(10, 0));
    Meeting::Fields fields = stored.fields();
    fields.id = linkCalendar + u":sync-"_s + QString::number(at(10, 0).secondsSince2001());
    fields.calendarIdentifier = linkCalendar;
    const Meeting linked(fields);
    fields = stored.fields();
    fields.calendarIdentifier = u"work"_s;
    const Meeting storedCopy(fields);
    const struct {
        const char* name;
        QList<Meeting> first;
        CalendarReadCoverage firstRead;
        QList<Meeting> then;
        bool restartBetween;
    } cases[] = {
        {"the link's copy first, both once the store answers",
         {linked},
         {{linkCalendar}, false},
         {storedCopy, linked},
         false},
        {"both, then a restart that reads the link first",
         {storedCopy, linked},
         CalendarReadCoverage::everything(),
         {linked},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        changeSettings([](VantorySettings& s) { s.notifications.autoJoinAtStart = true; });
        clock_.setWallClock(at(10, 0, 30));
        setMeetings(c.first);
        provider_->coverage = c.firstRead;
        start();
        ASSERT_EQ(workspace_->opened.size(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return storedState().has_value(); }));

        if (c.restartBetween) {
            const QString stateFile = stateDefaults_->filePath();
            rebuild();
            stateDefaults_ = std::make_unique<KeyValueStore>(stateFile);
            changeSettings([](VantorySettings& s) { s.notifications.autoJoinAtStart = true; });
            setMeetings(c.then);
            provider_->coverage = {{linkCalendar}, false};
            clock_.setWallClock(at(10, 0, 45));
            start();
        } else {
            setMeetings(c.then);
            provider_->coverage = CalendarReadCoverage::everything();
            clock_.setWallClock(at(10, 0, 45));
            statusItem_->actions.refresh();
            waitForRefreshes(2);
        }
        EXPECT_EQ(workspace_->opened.size(), c.restartBetween ? 0 : 1) << "the meeting was joined twice";
    }
}

TEST_F(StatusItemControllerTest, AutoJoinOffLeavesTheConsideredMeetingsAlone)
{
    clock_.setWallClock(at(10, 0, 30));
    setMeetings({meeting(u"Standup"_s, at(10, 0))});
    start();
    EXPECT_TRUE(workspace_->opened.isEmpty());
    EXPECT_TRUE(controller().reminders().autoJoinConsideredMeetingIDs().isEmpty());
}

TEST_F(StatusItemControllerTest, CreateMeetingTakesTheChosenOrMostUsedService)
{
    const struct {
        const char* name;
        QString storedService;
        QString customURL;
        QList<Meeting> seen; // meetings whose platforms the ranking has seen
        QString opened;
        int settingsOpened;
    } cases[] = {
        {"automatic, no usage: Google Meet", u"automatic"_s, {}, {}, u"https://meet.google.com/new"_s, 0},
        {"automatic: the most used",
         u"automatic"_s,
         {},
         {meeting(u"A"_s, at(9, 0), u"https://teams.microsoft.com/l/meetup-join/1"_s, MeetingPlatform::teams)},
         u"https://teams.microsoft.com/l/meeting/new"_s,
         0},
        {"a named service", u"zoom"_s, {}, {}, u"https://zoom.us/start?confno=new"_s, 0},
        {"custom with its address",
         u"custom"_s,
         u"  https://meet.example.org/new "_s,
         {},
         u"https://meet.example.org/new"_s,
         0},
        {"custom without an address: the ranking, which leaves custom out",
         u"custom"_s,
         {},
         {},
         u"https://meet.google.com/new"_s,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        changeSettings([&](VantorySettings& s) {
            s.meetingApps.shortcutCreateMeetingServiceID = c.storedService;
            s.meetingApps.customCreateMeetingURL = c.customURL;
        });
        container_->platformUsage().record(c.seen, clock_.now());
        controller().createMeeting();
        ASSERT_EQ(workspace_->opened.size(), 1);
        EXPECT_EQ(workspace_->opened.first().first, c.opened);
    }
}

TEST_F(StatusItemControllerTest, CreateMeetingCountsOnlyStartsThatOpened)
{
    controller().createMeeting(CreateMeetingService::zoom);
    EXPECT_EQ(container_->platformUsage().usage().starts.value(u"zoom"_s), QList<Instant>{clock_.now()});

    workspace_->succeeds = false;
    controller().createMeeting(CreateMeetingService::teams);
    EXPECT_FALSE(container_->platformUsage().usage().starts.contains(u"teams"_s));

    // Custom without a usable address opens the settings instead.
    changeSettings([](VantorySettings& s) { s.meetingApps.customCreateMeetingURL = u"not a link"_s; });
    controller().createMeeting(CreateMeetingService::custom);
    EXPECT_EQ(settingsOpened_, 1);
    EXPECT_EQ(workspace_->opened.size(), 2);
}

TEST_F(StatusItemControllerTest, ClipboardHandsOnOnlyMeetingAndWebLinks)
{
    const struct {
        QString text;
        std::optional<QString> opened;
    } cases[] = {
        {u"Join us at https://us02web.zoom.us/j/85012345678?pwd=abc today."_s,
         u"https://us02web.zoom.us/j/85012345678?pwd=abc"_s},
        {u"No link in this sentence."_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"file:///etc/passwd"_s, std::nullopt},
        {u"javascript:alert(1)"_s, std::nullopt},
        {u"smb://server/share"_s, std::nullopt},
        {u"sip:room@example.com"_s, std::nullopt},
        {u"see https://example.org/agenda"_s, u"https://example.org/agenda"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        workspace_->opened.clear();
        const int beeps = beeps_;
        clipboard_ = c.text;
        controller().openClipboardLink();
        EXPECT_TRUE(workspace_->ownAddresses.isEmpty());
        if (c.opened) {
            ASSERT_EQ(workspace_->opened.size(), 1);
            EXPECT_EQ(workspace_->opened.first().first, *c.opened);
            EXPECT_EQ(beeps_, beeps);
        } else {
            EXPECT_TRUE(workspace_->opened.isEmpty());
            EXPECT_EQ(beeps_, beeps + 1);
        }
    }
}

TEST_F(StatusItemControllerTest, BookmarksOpenWithTheirPlatformsBehaviour)
{
    changeSettings([](VantorySettings& s) { s.meetingApps.setBehavior(OpenBehavior::nativeApp, u"zoom"_s); });
    const struct {
        QString link; // as the editor stored it
        std::optional<QString> opened;
        std::optional<QString> ownAddress; // handed to its scheme's own handler
    } cases[] = {
        {u"https://zoom.us/j/123456789"_s, u"zoommtg://zoom.us/join?confno=123456789"_s, std::nullopt},
        // Stored as typed: the blanks and line breaks around a link are no part of it.
        {u" https://zoom.us/j/123456789 "_s, u"zoommtg://zoom.us/join?confno=123456789"_s, std::nullopt},
        {u"https://zoom.us/j/123456789\n"_s, u"zoommtg://zoom.us/join?confno=123456789"_s, std::nullopt},
        {u"\tsip:room@example.com\r\n"_s, std::nullopt, u"sip:room@example.com"_s},
        {u"not a link"_s, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        workspace_->opened.clear();
        workspace_->ownAddresses.clear();
        controller().openBookmark({u"b1"_s, u"Team room"_s, c.link});
        ASSERT_EQ(workspace_->opened.size(), c.opened ? 1 : 0);
        if (c.opened) {
            EXPECT_EQ(workspace_->opened.first().first, *c.opened);
        }
        EXPECT_EQ(workspace_->ownAddresses, c.ownAddress ? QStringList{*c.ownAddress} : QStringList());
    }
    // Nothing of a bookmark's open is recorded.
    EXPECT_TRUE(container_->platformUsage().usage().starts.isEmpty());
    EXPECT_EQ(controller().reminders(), MeetingReminderBook());
}

TEST_F(StatusItemControllerTest, ACustomAddressOfAnyOtherSchemeGoesToItsOwnHandler)
{
    changeSettings([](VantorySettings& s) { s.meetingApps.customCreateMeetingURL = u" sip:standup@example.com "_s; });
    controller().createMeeting(CreateMeetingService::custom);
    EXPECT_EQ(workspace_->ownAddresses, QStringList{u"sip:standup@example.com"_s});
    EXPECT_TRUE(workspace_->opened.isEmpty());
    EXPECT_EQ(container_->platformUsage().usage().starts.value(u"custom"_s), QList<Instant>{clock_.now()});

    // No application for the scheme: no start is counted.
    workspace_->succeeds = false;
    clock_.advance(60'000);
    controller().createMeeting(CreateMeetingService::custom);
    EXPECT_EQ(workspace_->ownAddresses.size(), 2);
    EXPECT_EQ(container_->platformUsage().usage().starts.value(u"custom"_s).size(), 1);
}

TEST_F(StatusItemControllerTest, HidingClosesDetailAndCardsAndRefreshes)
{
    const Meeting standup = meeting(u"Standup"_s, at(10, 30));
    setMeetings({standup});
    start();
    ASSERT_EQ(container_->meetingListViewModel().snapshot().todayUpcoming.size(), 1);
    controller().dismissMeeting(standup);
    EXPECT_TRUE(container_->settingsStore().settings().dismissedMeetingIDs.contains(standup.id()));
    EXPECT_EQ(closedDetails_, QStringList{standup.id()});
    EXPECT_EQ(cards_->closed, QStringList{standup.id()});
    EXPECT_EQ(fetches(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return container_->meetingListViewModel().snapshot().todayUpcoming.isEmpty(); }));
}

// A host that never tells where the item is (the indicator panels): the list opens below the panel
// at its far end, not where the pointer happens to be, and the detail opens beside the list,
// never under it.
TEST_F(StatusItemControllerTest, WithoutTheItemsPlaceTheListOpensAtThePanelsEndAndTheDetailBesideIt)
{
    const Meeting standup = meeting(u"Standup"_s, at(10, 30));
    setMeetings({standup});
    start();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCursor::setPos(available.center());

    controller().togglePopover();
    MeetingListPopover* popover = controller().windows()->popover();
    ASSERT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->frameGeometry().top(), available.top());
    // As far in from the end as the reminder cards.
    EXPECT_EQ(popover->frameGeometry().right(), available.right() - MeetingListPopover::sideMargin);

    MeetingPresenter* presenter = controller().meetingPresenter();
    presenter->openDetail(standup);
    VantoryPanel* detail = presenter->detailPanel();
    ASSERT_TRUE(detail && detail->isVisible());
    EXPECT_FALSE(detail->frameGeometry().intersects(popover->frameGeometry()));
    EXPECT_EQ(detail->y(), available.top() + VantoryPanel::margin);
    EXPECT_EQ(detail->frameGeometry().right(), popover->x() - VantoryPanel::margin - 1);

    // With the list closed the detail stands beside the item's place.
    presenter->closeDetail();
    controller().togglePopover();
    ASSERT_FALSE(popover->isVisible());
    presenter->openDetail(standup);
    EXPECT_EQ(presenter->detailPanel()->frameGeometry().right(), available.right() - VantoryPanel::margin - 1);
    EXPECT_EQ(presenter->detailPanel()->y(), available.top() + VantoryPanel::margin);
    presenter->closeDetail();
}

// Without a place for the status item the list opens in its window. The user asked for it at a
// launch that finds no place and at a later start: it takes the keyboard then. When the item loses a
// place it had (the panel crashed) the user is at work in another window, which keeps the keyboard.
TEST_F(StatusItemControllerTest, TheListTakesTheKeyboardWhenAskedForNotWhenTheItemLosesItsPlace)
{
    start();
    QWidget other;
    other.show();
    const auto userWorksInTheOtherWindow = [&] {
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    };
    // Activations come through the platform's event queue: have it handled before looking.
    const auto settled = [] { QCoreApplication::processEvents(); };

    ASSERT_NO_FATAL_FAILURE(userWorksInTheOtherWindow());
    statusItem_->placeFound(false);
    MeetingListWindow* list = controller().windows()->listPresentation().detachedWindow();
    ASSERT_TRUE(list);
    EXPECT_TRUE(QTest::qWaitForWindowActive(list)) << "the list opened at launch did not take the keyboard";

    // A panel takes the item, then goes: the list, still open, stays where it is.
    ASSERT_NO_FATAL_FAILURE(userWorksInTheOtherWindow());
    statusItem_->placeFound(true);
    statusItem_->placeFound(false);
    settled();
    EXPECT_EQ(controller().windows()->listPresentation().detachedWindow(), list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->isActiveWindow()) << "the list took the keyboard when the item lost its place";
    EXPECT_TRUE(other.isActiveWindow());

    // A later start asks for it.
    controller().showMeetingListForLaterStart();
    EXPECT_TRUE(QTest::qWaitForWindowActive(list)) << "the list asked for by a later start did not take the keyboard";
    list->close();
}

// Whether each meeting list window was shown asking the window manager not to give it the keyboard,
// read as the platform reads it while the window is shown. (The offscreen platform activates every
// window it shows, whatever the window asks.)
class ListShowings : public QObject {
public:
    ListShowings() { QCoreApplication::instance()->installEventFilter(this); }
    ~ListShowings() override { QCoreApplication::instance()->removeEventFilter(this); }
    QList<bool> withoutActivating;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (const auto* list = qobject_cast<MeetingListWindow*>(watched))
                withoutActivating.append(list->testAttribute(Qt::WA_ShowWithoutActivating));
        return QObject::eventFilter(watched, event);
    }
};

// A panel on its way out as the application starts (quit just before, or restarting) takes the icon for
// a moment: the launch has found no place all the same, and the list it opens takes the keyboard. An
// icon that kept its place for a while and loses it leaves the keyboard where the user types.
TEST_F(StatusItemControllerTest, AtLaunchAPlaceKeptOnlyForAMomentLeavesTheListToTakeTheKeyboard)
{
    const struct {
        const char* name;
        qint64 kept;
        bool takesTheKeyboard;
    } cases[] = {
        {"a panel on its way out", StatusItemController::launchPlaceSettlesMSecs - 1, true},
        {"a panel that kept the icon", StatusItemController::launchPlaceSettlesMSecs, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        start();
        statusItem_->placeFound(true);
        clock_.advance(c.kept);
        ListShowings showings;
        statusItem_->placeFound(false);
        MeetingListWindow* list = controller().windows()->listPresentation().detachedWindow();
        ASSERT_TRUE(list && list->isVisible()) << "the list did not open";
        EXPECT_EQ(showings.withoutActivating, QList<bool>{!c.takesTheKeyboard});
        if (c.takesTheKeyboard) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(list)) << "the list the launch opened did not take the keyboard";
        }
        list->close();
    }
}

TEST_F(StatusItemControllerTest, PruningKeepsHiddenMeetingsInsideTheDaysBack)
{
    // 12 March in Berlin, one day back: the cut-off is 11 March 00:00 local time.
    clock_.setWallClock(Instant::fromDateTime(QDateTime(QDate(2025, 3, 12), QTime(15, 0), berlin())));
    const auto id = [](int day, int hour, int minute) {
        const Instant start = Instant::fromDateTime(QDateTime(QDate(2025, 3, day), QTime(hour, minute), berlin()));
        return u"E-%1"_s.arg(start.secondsSince2001());
    };
    const QString before = id(10, 23, 59);
    const QString atCutOff = id(11, 0, 0);
    const QString today = id(12, 9, 0);
    const QString unreadable = u"no-start-here"_s;
    changeSettings([&](VantorySettings& s) {
        s.general.daysBack = 1;
        s.dismissedMeetingIDs = {before, atCutOff, today, unreadable};
    });
    controller().pruneDismissedMeetings(clock_.now());
    EXPECT_EQ(container_->settingsStore().settings().dismissedMeetingIDs, (QSet<QString>{atCutOff, today, unreadable}));
}

TEST_F(StatusItemControllerTest, TitleFollowsMenuBarSettingsAtOnce)
{
    setMeetings({meeting(u"Standup"_s, at(10, 17))});
    start();
    const qsizetype titles = statusItem_->shown.size();
    // A change outside the title's inputs leaves the title for the next refresh.
    changeSettings([](VantorySettings& s) { s.general.daysAhead = 3; });
    QCoreApplication::processEvents();
    EXPECT_EQ(statusItem_->shown.size(), titles);
    changeSettings([](VantorySettings& s) { s.menuBar.showJoinButton = false; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusItem_->shown.size() == titles + 1; }));
    EXPECT_FALSE(statusItem_->shown.last().pill.isVisible());
    EXPECT_FALSE(controller().statusJoinMeeting());
    EXPECT_TRUE(statusItem_->shown.last().meeting);
}

// Settings out of reach at launch and read since bring their calendars and filters: the list
// refreshes after the usual second of quiet, without waiting for the next minute.
TEST_F(StatusItemControllerTest, SettingsReadAgainRefreshTheListAfterASecond)
{
    start();
    clock_.advance(1'000); // 10:15:43, far from the next minute
    Q_EMIT container_->settingsStore().storedSettingsReadAgain();
    clock_.advance(999);
    EXPECT_EQ(fetches(), 1);
    clock_.advance(1);
    EXPECT_EQ(fetches(), 2);
    waitForRefreshes(2);
}

// A settings file put back from outside (a back-up, a file repaired by hand) is taken up by the
// menu's Refresh: the list shows what it says at once, not only once Settings is opened again.
TEST_F(StatusItemControllerTest, TheMenusRefreshTakesUpASettingsFilePutBack)
{
    const Meeting standup = meeting(u"Standup"_s, at(10, 30));
    const Meeting review = meeting(u"Review"_s, at(11, 0));
    setMeetings({standup, review});
    start();
    ASSERT_EQ(container_->meetingListViewModel().snapshot().todayUpcoming.size(), 2);
    VantorySettings backUp = container_->settingsStore().settings();
    backUp.dismissedMeetingIDs.insert(standup.id());
    putBackUpInPlace(backUp, std::nullopt);

    statusItem_->actions.refresh();
    waitForRefreshes(2);
    EXPECT_EQ(container_->settingsStore().settings(), backUp);
    QStringList shown;
    for (const Meeting& listed : container_->meetingListViewModel().snapshot().todayUpcoming)
        shown.append(listed.title());
    EXPECT_EQ(shown, QStringList{u"Review"_s});
}

// Launched without its settings file, the application keeps a reminder state of its own; then the
// user puts a back-up back, whose reminder state says that the meeting starting now was joined
// already, and holds the cards' de-duplication entries. That state is taken up with the record, as
// a launch takes it: the meeting is not joined again, and nothing of it is written over, also when
// a reminder change is saved before the next refresh.
TEST_F(StatusItemControllerTest, TheReminderStateOfASettingsFilePutBackIsTakenUpWithIt)
{
    const struct {
        const char* name;
        bool cardClosedFirst;
    } cases[] = {{"the menu's Refresh", false}, {"a card closed before the menu's Refresh", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        // One file for both, as in the application.
        stateDefaults_ = std::make_unique<KeyValueStore>(container_->defaults().filePath());
        clock_.setWallClock(at(10, 0, 30));
        const Meeting standup = meeting(u"Standup"_s, at(10, 0));
        const Meeting review = meeting(u"Review"_s, at(10, 3));
        setMeetings({standup, review});
        start();
        ASSERT_TRUE(workspace_->opened.isEmpty());

        VantorySettings backUp = container_->settingsStore().settings();
        backUp.notifications.autoJoinAtStart = true;
        PersistedNotificationState backUpState;
        backUpState.reminders.apply(MeetingReminderEvent::joined(false), standup.id());
        backUpState.dedupeEntries.insert(u"card-from-the-back-up"_s, at(9, 58));
        putBackUpInPlace(backUp, backUpState);
        if (c.cardClosedFirst)
            controller().applyReminderEvent(MeetingReminderEvent::cardClosed(), review);

        statusItem_->actions.refresh();
        waitForRefreshes(2);
        ASSERT_EQ(container_->settingsStore().settings(), backUp);
        EXPECT_TRUE(workspace_->opened.isEmpty()) << "the meeting joined already was joined again";
        EXPECT_TRUE(controller().reminders().isJoined(standup.id()));
        const std::optional<PersistedNotificationState> stored = storedState();
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->reminders.isJoined(standup.id()));
        EXPECT_TRUE(stored->dedupeEntries.contains(u"card-from-the-back-up"_s))
            << "the back-up's de-duplication entries were written over";
        if (c.cardClosedFirst) {
            EXPECT_EQ(stored->reminders.state(review.id()), controller().reminders().state(review.id()));
        }
    }
}

// The reminder states are saved after every pass; where they cannot be (a folder out of reach
// until a disk is mounted), each pass fails alike, and the log says so once for each cause in a
// run, not once a minute.
TEST_F(StatusItemControllerTest, ReminderStatesThatCannotBeSavedAreLoggedOnceForEachCause)
{
    const QString away = dir_.filePath(u"away"_s);
    ASSERT_TRUE(QFile::link(dir_.filePath(u"disk"_s), away));
    stateDefaults_ = std::make_unique<KeyValueStore>(away + u"/state.json"_s);
    setMeetings({meeting(u"Review"_s, at(10, 40))});
    test::ScopedLogCapture log;
    const auto failures = [&] { return log.messages().filter(u"failed to persist notification state: "_s); };
    start();
    int refreshes = 1;
    const auto minutes = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock_.advance(MinuteTimer::msecsToNextTick(clock_.now()));
            waitForRefreshes(++refreshes);
        }
    };
    minutes(5);
    ASSERT_EQ(failures().size(), 1) << failures().join(u'\n').toStdString();
    EXPECT_TRUE(failures().constFirst().contains(u"(it is a link to a place that does not exist)"_s))
        << failures().constFirst().toStdString();

    // Another cause is said once too; the first one, back again, is not said again.
    ASSERT_TRUE(QFile::remove(away));
    QFile blocker(away);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly) && blocker.write("notes") == 5);
    blocker.close();
    minutes(3);
    ASSERT_TRUE(QFile::remove(away) && QFile::link(dir_.filePath(u"disk"_s), away));
    minutes(3);
    ASSERT_EQ(failures().size(), 2) << failures().join(u'\n').toStdString();
    EXPECT_TRUE(failures().constLast().contains(u"(it is not a folder)"_s)) << failures().constLast().toStdString();
}

TEST_F(StatusItemControllerTest, IdleHourWritesTheRecordsOnlyWhenTheRemindersChange)
{
    // A write replaces the file: a new inode, a new modification time.
    const auto version = [](const QString& path) {
        struct stat info { };
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return std::pair<ino_t, qint64>();
        return std::pair(info.st_ino, qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec);
    };
    // "Review" gets its card at 10:35; the hour from 10:15:42 holds nothing else.
    setMeetings({meeting(u"Review"_s, at(10, 40))});
    start();
    const QString settingsFile = container_->defaults().filePath();
    const QString stateFile = stateDefaults_->filePath();
    auto settingsVersion = version(settingsFile);
    auto stateVersion = version(stateFile);
    ASSERT_NE(stateVersion.first, ino_t());

    QStringList writes;
    for (int tick = 1; tick <= 60; ++tick) {
        clock_.advance(tick == 1 ? 18'500 : 60'000);
        waitForRefreshes(tick + 1);
        const QString when = clock_.now().toDateTime(berlin()).toString(u"HH:mm"_s);
        if (const auto now = version(settingsFile); std::exchange(settingsVersion, now) != now)
            writes.append(u"settings file at "_s + when);
        if (const auto now = version(stateFile); std::exchange(stateVersion, now) != now)
            writes.append(u"notification state at "_s + when);
    }
    EXPECT_EQ(journal_.count(u"card Review"_s), 1);
    EXPECT_EQ(writes, QStringList{u"notification state at 10:35"_s}) << writes.join(u", "_s).toStdString();
}

} // namespace
} // namespace vantory
