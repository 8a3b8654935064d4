#include "Vantory/MenuBar/ReminderPass.h"

#include "LauncherCore/Reminders/InAppMeetingNotificationPolicy.h"
#include "LauncherCore/Reminders/MeetingNotificationScheduler.h"
#include "LauncherCore/Reminders/NotificationStateStore.h"
#include "LauncherCore/Reminders/PersistedNotificationState.h"
#include "LauncherCore/Reminders/ReminderCardPresenting.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/Iso8601.h"
#include "SharedCore/KeyValueStore.h"
#include "SharedCore/Url.h"
#include "TestSupport/RecordingLogSink.h"
#include "Vantory/MenuBar/RecordingNotificationScheduler.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QFile>
#include <QTemporaryDir>

#include <list>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::RecordingNotificationScheduler;
using State = MeetingReminderState;

// 09:55 in Berlin on a Tuesday; the system's day ends at 23:00 UTC.
const Instant now0 = *Iso8601::parse(u"2025-03-04T08:55:00Z");
const Instant ten = *Iso8601::parse(u"2025-03-04T09:00:00Z");

Meeting meeting(const QString& id, Instant start, int attendees = 3, bool withLink = true, bool allDay = false)
{
    return Meeting({.id = id,
                    .title = u"Sync "_s + id,
                    .startDate = start,
                    .endDate = start.addSecs(1800),
                    .url = withLink ? Url::parse(u"https://zoom.us/j/1"_s) : std::nullopt,
                    .isAllDay = allDay,
                    .attendeeCount = attendees});
}

class RecordingPresenter final : public ReminderCardPresenting {
public:
    void present(const NotificationPanelKind& kind, double seconds) override
    {
        presented.append({kind.meeting().id(), seconds});
    }
    void closeReminders(const QString& meetingID) override { closed.append(meetingID); }
    void closeAllReminders() override { ++closedAll; }

    QList<std::pair<QString, double>> presented;
    QStringList closed;
    int closedAll = 0;
};

// What the status item controller keeps for the pass: the book, the de-duplicator and their saving.
struct Records {
    explicit Records(KeyValueStore& defaults) : defaults(defaults) { }
    void persist(Instant now)
    {
        if (const auto error = NotificationStateStore::save({book, deduper.snapshotEntries(now)}, defaults))
            ADD_FAILURE() << error->toStdString();
    }
    // What a restart brings back.
    void restore(Instant now)
    {
        const NotificationStateStore::LoadResult loaded = NotificationStateStore::load(defaults);
        ASSERT_TRUE(loaded.state);
        book.mergeMissing(loaded.state->reminders);
        deduper.seed(loaded.state->dedupeEntries, now);
    }

    KeyValueStore& defaults;
    MeetingReminderBook book;
    NotificationDeduper deduper{86'400, 512};
};

class ReminderPassTest : public ::testing::Test {
protected:
    ReminderPassTest()
    {
        setNotifications([](NotificationSettings&) {});
    }

    void setNotifications(const std::function<void(NotificationSettings&)>& change)
    {
        ASSERT_EQ(store_.update([&](VantorySettings& s) {
            s.notifications.enabled = true;
            s.notifications.useInAppNotifications = true;
            s.notifications.leadTimeMinutes = 5;
            s.notifications.minAttendeesForNotification = 2;
            s.notifications.autoDismissAfterStartMinutes = 3;
            change(s.notifications);
        }),
                  std::nullopt);
    }

    std::unique_ptr<ReminderPass> makePass(Records& records)
    {
        return std::make_unique<ReminderPass>(ReminderPass::Dependencies{
            .settingsStore = store_,
            .meetings = [this] { return meetings_; },
            .calendarCoverage = [this] { return coverage_; },
            .notificationScheduler = scheduler_,
            .reminders = records.book,
            .deduper = records.deduper,
            .persist = [this, &records] { records.persist(now_); },
            .cardPresenter = [this] { return &presenter_; },
            .systemTimeZone = [] { return QTimeZone("Europe/Berlin"); },
        });
    }

    void pass(Instant at, Records* records = nullptr)
    {
        Records& target = records ? *records : records_;
        now_ = at;
        auto& made = passes_[&target];
        if (!made)
            made = makePass(target);
        QCoro::waitFor(made->scheduleNotificationsIfNeeded(at));
    }

    MeetingReminderBook& book() { return records_.book; }
    State state(const QString& id) { return records_.book.state(id); }
    std::optional<PersistedNotificationState> stored() { return NotificationStateStore::load(stateDefaults_).state; }
    QString fallbackID(const Meeting& m, Instant fire) const
    {
        return u"meeting-%1-5-%2"_s.arg(m.id()).arg(fire.secondsSince2001());
    }

    QTemporaryDir dir_;
    KeyValueStore defaults_{dir_.path() + u"/defaults.json"_s};
    KeyValueStore stateDefaults_{dir_.path() + u"/state.json"_s};
    SettingsStore store_{defaults_};
    Instant now_ = now0;
    QList<Meeting> meetings_;
    // Every calendar read, unless a test says otherwise.
    CalendarReadCoverage coverage_ = CalendarReadCoverage::everything();
    RecordingNotificationScheduler scheduler_{[this] { return now_; }};
    RecordingPresenter presenter_;
    Records records_{stateDefaults_};
    std::map<Records*, std::unique_ptr<ReminderPass>> passes_;
};

TEST_F(ReminderPassTest, RemindersOffCloseEverythingAndKeepOtherNotifications)
{
    setNotifications([](NotificationSettings& n) { n.enabled = false; });
    meetings_ = {meeting(u"A"_s, ten)};
    book().apply(MeetingReminderEvent::cardPresented(), u"A"_s);
    scheduler_.pending.insert(u"meeting-A-5-1"_s, {});
    scheduler_.pending.insert(u"other-1"_s, {});
    pass(now0);
    EXPECT_EQ(presenter_.closedAll, 1);
    EXPECT_EQ(scheduler_.pending.keys(), QStringList{u"other-1"_s});
    EXPECT_EQ(state(u"A"_s), State::presented());
    EXPECT_FALSE(stateDefaults_.contains(QString::fromUtf16(NotificationStateStore::key)));
}

TEST_F(ReminderPassTest, SystemModeSchedulesTodaysComingMeetingsAlone)
{
    setNotifications([](NotificationSettings& n) {
        n.useInAppNotifications = false;
        n.minAttendeesForNotification = 5;
    });
    const Meeting started = meeting(u"started"_s, now0.addSecs(-1));
    const Meeting allDay = meeting(u"allday"_s, ten, 3, true, true);
    // Berlin's next midnight is 23:00 UTC: a reminder at 23:00 or later belongs to tomorrow's pass.
    const Meeting tomorrow = meeting(u"tomorrow"_s, *Iso8601::parse(u"2025-03-04T23:05:00Z"));
    const Meeting tonight = meeting(u"tonight"_s, *Iso8601::parse(u"2025-03-04T23:04:00Z"));
    const Meeting few = meeting(u"few"_s, ten.addSecs(600), 1);
    const Meeting known = meeting(u"known"_s, ten.addSecs(3600));
    meetings_ = {started, allDay, tomorrow, tonight, few, known};
    const MeetingNotificationRequest knownRequest = MeetingNotificationScheduler::request(known, 5, false, 0);
    scheduler_.pending.insert(knownRequest.id, knownRequest);
    scheduler_.pending.insert(u"meeting-gone-5-1"_s, {});

    pass(now0);
    EXPECT_EQ(presenter_.closedAll, 1);
    QStringList scheduled;
    for (const MeetingNotificationRequest& request : scheduler_.scheduled)
        scheduled.append(request.meetingID);
    // An identical request already pending is not added again; a stale one is withdrawn.
    EXPECT_EQ(scheduled, (QStringList{u"tonight"_s, u"few"_s}));
    EXPECT_EQ(scheduler_.scheduled.constFirst().fireDate, tonight.startDate().addSecs(-300));
    // Slept through, it is still shown at wake until the meeting starts.
    EXPECT_EQ(scheduler_.scheduled.constFirst().showLateUntil, tonight.startDate());
    EXPECT_EQ(scheduler_.cancelled, QList<QStringList>{QStringList{u"meeting-gone-5-1"_s}});
    EXPECT_TRUE(book().states().isEmpty());
    EXPECT_FALSE(stateDefaults_.contains(QString::fromUtf16(NotificationStateStore::key)));

    // Refused: every pending meeting notification goes.
    scheduler_.authorized = false;
    pass(now0.addSecs(60));
    EXPECT_TRUE(scheduler_.pending.isEmpty());
}

TEST_F(ReminderPassTest, CardModeWithAnEmptySnapshotPrunesNothingAndSaves)
{
    book().apply(MeetingReminderEvent::cardPresented(), u"A"_s);
    scheduler_.pending.insert(u"meeting-A-5-1"_s, {});
    pass(now0);
    EXPECT_EQ(state(u"A"_s), State::presented());
    EXPECT_TRUE(presenter_.presented.isEmpty());
    EXPECT_TRUE(scheduler_.pending.isEmpty());
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->reminders, book());
}

TEST_F(ReminderPassTest, MeetingsThatEndedHoursAgoAreForgotten)
{
    const Meeting old = meeting(u"old"_s, now0.addSecs(-4 * 3600));
    const Meeting recent = meeting(u"recent"_s, now0.addSecs(-3 * 3600));
    meetings_ = {old, recent};
    book().apply(MeetingReminderEvent::cardPresented(), u"old"_s);
    book().apply(MeetingReminderEvent::cardPresented(), u"recent"_s);
    book().apply(MeetingReminderEvent::cardPresented(), u"elsewhere"_s);
    book().markAutoJoinConsidered(QStringList{u"old"_s, u"recent"_s});
    pass(now0);
    EXPECT_EQ(book().states().keys(), QStringList{u"recent"_s});
    EXPECT_EQ(book().autoJoinConsideredMeetingIDs(), QSet<QString>{u"recent"_s});

    meetings_ = {old};
    pass(now0);
    EXPECT_TRUE(book().states().isEmpty());
    EXPECT_TRUE(book().autoJoinConsideredMeetingIDs().isEmpty());
}

// Meetings of the calendar store's "work" calendar and of a calendar link, identified as their
// sources identify them.
const QString storeMeeting = u"work/standup-%1"_s.arg(ten.secondsSince2001());
const QString storeJoined = u"work/review-%1"_s.arg(ten.addSecs(-1800).secondsSince2001());
const QString linkCalendar = u"ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s;
const QString otherLinkCalendar = u"ics:0C247A3E-C36C-495A-93FC-E621E1F86E5F"_s;
const QString linkShown = linkCalendar + u":weekly-%1"_s.arg(ten.addSecs(3600).secondsSince2001());
const QString linkGone = linkCalendar + u":moved-%1"_s.arg(ten.addSecs(600).secondsSince2001());
const QString otherLinkMeeting = otherLinkCalendar + u":daily-%1"_s.arg(ten.addSecs(900).secondsSince2001());

TEST_F(ReminderPassTest, OnlyAMeetingKnownToHaveGoneLeavesTheMemory)
{
    const struct {
        const char* name;
        CalendarReadCoverage coverage;
        QStringList kept;
        QStringList keptConsidered;
    } cases[] = {
        {"the store not reached yet, one link read",
         {{linkCalendar}, false},
         {linkShown, otherLinkMeeting, storeJoined, storeMeeting},
         {storeJoined}},
        {"the store read, the other link not downloaded yet or failed",
         {{u"work"_s, linkCalendar}, false},
         {linkShown, otherLinkMeeting},
         {}},
        {"the store's calendar skipped this minute",
         {{linkCalendar, otherLinkCalendar}, false},
         {linkShown, storeJoined, storeMeeting},
         {storeJoined}},
        {"every calendar read", CalendarReadCoverage::everything(), {linkShown}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        records_.book = MeetingReminderBook();
        book().apply(MeetingReminderEvent::snoozed(ten.addSecs(-120)), storeMeeting);
        book().apply(MeetingReminderEvent::joined(true), storeJoined);
        book().markAutoJoinConsidered(QStringList{storeJoined});
        for (const QString& id : {linkShown, linkGone, otherLinkMeeting})
            book().apply(MeetingReminderEvent::cardPresented(), id);
        meetings_ = {meeting(linkShown, ten.addSecs(3600))};
        coverage_ = c.coverage;
        pass(now0);
        QStringList kept = c.kept;
        kept.sort();
        EXPECT_EQ(book().states().keys(), kept);
        EXPECT_EQ(book().autoJoinConsideredMeetingIDs(),
                  QSet<QString>(c.keptConsidered.cbegin(), c.keptConsidered.cend()));
        ASSERT_TRUE(stored());
        EXPECT_EQ(stored()->reminders, book());
    }
    // However long its calendar stays unread, a meeting seen to have ended hours ago goes.
    meetings_ = {meeting(linkShown, now0.addSecs(-4 * 3600))};
    coverage_ = CalendarReadCoverage::nothing();
    pass(now0);
    EXPECT_EQ(book().states().keys(), QStringList{});
}

// A restart, or a calendar not read yet, costs no snooze: the snoozed card comes back once the
// store's calendar is read, though the first pass saw only a link's cached meetings.
TEST_F(ReminderPassTest, ASnoozeOutlastsARestartThatReadsTheLinksFirst)
{
    const Meeting store = meeting(storeMeeting, ten);
    const Meeting link = meeting(linkShown, ten.addSecs(3600));
    meetings_ = {store, link};
    pass(now0);
    ASSERT_EQ(presenter_.presented.size(), 1);
    const Instant until = now0.addSecs(60);
    book().apply(MeetingReminderEvent::snoozed(until), storeMeeting);
    records_.persist(now0);

    KeyValueStore reopened(stateDefaults_.filePath());
    Records restarted(reopened);
    restarted.restore(now0.addSecs(5));
    meetings_ = {link};
    coverage_ = {{linkCalendar}, false};
    pass(now0.addSecs(5), &restarted);
    EXPECT_EQ(restarted.book.state(storeMeeting), State::snoozed(until));
    ASSERT_TRUE(NotificationStateStore::load(reopened).state);
    EXPECT_EQ(NotificationStateStore::load(reopened).state->reminders.state(storeMeeting), State::snoozed(until));

    meetings_ = {store, link};
    coverage_ = CalendarReadCoverage::everything();
    pass(until.addSecs(1), &restarted);
    ASSERT_EQ(presenter_.presented.size(), 2);
    EXPECT_EQ(presenter_.presented.last().first, storeMeeting);
}

// A pass that could not read a meeting's calendar stands in for no card: the meeting's pending
// notification stays, in either mode, and goes once the calendar is read without the meeting.
TEST_F(ReminderPassTest, AMeetingsNotificationStaysWhileItsCalendarIsNotRead)
{
    for (const bool cards : {true, false}) {
        SCOPED_TRACE(cards ? "reminder cards" : "system notifications");
        setNotifications([&](NotificationSettings& n) { n.useInAppNotifications = cards; });
        const Meeting store = meeting(storeMeeting, ten.addSecs(3600));
        const Meeting link = meeting(linkShown, ten.addSecs(3600));
        meetings_ = {store, link};
        coverage_ = CalendarReadCoverage::everything();
        scheduler_.pending.clear();
        pass(now0);
        QStringList scheduled = scheduler_.pending.keys();
        ASSERT_EQ(scheduled.size(), 2);

        meetings_ = {link};
        coverage_ = {{linkCalendar}, false};
        pass(now0.addSecs(60));
        EXPECT_EQ(scheduler_.pending.keys(), scheduled);

        coverage_ = {{linkCalendar, u"work"_s}, false};
        pass(now0.addSecs(120));
        EXPECT_EQ(scheduler_.pending.size(), 1);
        EXPECT_TRUE(scheduler_.pending.keys().constFirst().contains(linkShown));
    }
}

// A system notification stands in only for a card no pass showed. Once the book holds the card
// handled (shown now, or before a restart) or the reminder over, its stand-in goes, though the
// snapshot read nothing of the meeting's calendar: the meetings in hand, or a read in which the
// calendar stood as it last gave itself. One whose card is still owed stays while its calendar
// goes unread, as does the stand-in of a meeting whose identifier begins with the handled one's.
TEST_F(ReminderPassTest, AStandInGoesOnceItsCardIsHandledWhateverTheSnapshotRead)
{
    const Instant start = ten.addSecs(3600);
    const Instant fire = start.addSecs(-300);
    // A snooze that ends before the card's auto-dismiss moment, three minutes after the start.
    const Instant until = fire.addSecs(120);
    const Meeting planning = meeting(u"work/planning-%1"_s.arg(start.secondsSince2001()), start);
    const Meeting bystander =
        meeting(planning.id() + u"-5-%1"_s.arg(start.addSecs(1800).secondsSince2001()), start.addSecs(1800));
    const CalendarReadCoverage inHand = CalendarReadCoverage::nothing();
    const CalendarReadCoverage standingAsLastGiven{{linkCalendar}, false};
    const struct {
        const char* name;
        State state;
        bool shownBeforeARestart;
        bool listed;
        CalendarReadCoverage coverage;
        Instant at;
        Instant standInFires;
        bool shows;
        bool kept;
    } cases[] = {
        {"a card shown from the meetings in hand", State::pending(), false, true, inHand, fire.addSecs(10),
         fire.addSecs(60), true, false},
        {"a card shown while its calendar stood as it last gave itself", State::pending(), false, true,
         standingAsLastGiven, fire.addSecs(10), fire.addSecs(60), true, false},
        {"a card shown before a restart", State::pending(), true, true, inHand, fire.addSecs(10), fire.addSecs(60),
         false, false},
        {"a snoozed card that comes back", State::snoozed(until), false, true, inHand, until.addSecs(5),
         until.addSecs(60), true, false},
        {"a card shown at an earlier pass", State::presented(), false, true, inHand, fire.addSecs(30), fire.addSecs(60),
         false, false},
        {"a meeting joined before its card's time", State::finished(MeetingReminderOutcome::joined), false, true,
         inHand, fire.addSecs(-60), fire.addSecs(60), false, false},
        {"a meeting joined, missing from a calendar not read", State::finished(MeetingReminderOutcome::joined), false,
         false, standingAsLastGiven, fire.addSecs(-60), fire.addSecs(60), false, false},
        {"a card not due yet", State::pending(), false, true, inHand, fire.addSecs(-60), fire.addSecs(60), false, true},
        {"a meeting missing from a calendar not read", State::pending(), false, false, standingAsLastGiven,
         fire.addSecs(10), fire.addSecs(60), false, true},
        {"a snoozed meeting missing from a calendar not read", State::snoozed(until), false, false, standingAsLastGiven,
         until.addSecs(5), until.addSecs(60), false, true},
    };
    // Each case on a book and de-duplicator of its own, as a launch of its own.
    std::list<Records> runs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Records& records = runs.emplace_back(stateDefaults_);
        records.book = MeetingReminderBook({{planning.id(), c.state}});
        if (c.shownBeforeARestart) {
            ASSERT_TRUE(records.deduper.shouldSend(InAppMeetingNotificationPolicy::dedupeKey(planning, 5), fire));
        }
        const QString standIn = fallbackID(planning, c.standInFires);
        const QString bystanders = fallbackID(bystander, bystander.startDate().addSecs(-240));
        scheduler_.pending.clear();
        scheduler_.pending.insert(standIn, {});
        scheduler_.pending.insert(bystanders, {});
        meetings_ = c.listed ? QList{planning} : QList<Meeting>{};
        coverage_ = c.coverage;
        const qsizetype shown = presenter_.presented.size();

        pass(c.at, &records);
        EXPECT_EQ(presenter_.presented.size(), shown + (c.shows ? 1 : 0));
        EXPECT_EQ(scheduler_.pending.contains(standIn), c.kept) << standIn.toStdString();
        EXPECT_TRUE(scheduler_.pending.contains(bystanders)) << "the stand-in of another meeting was withdrawn";
    }
}

// A copy shown alone got a stand-in of its own; merged since into a meeting of another calendar, it
// has that meeting's reminder. The merged meeting's card withdraws the copy's stand-in too, though
// the copy's calendar was not read (a link's cache shown while its download fails).
TEST_F(ReminderPassTest, TheCardOfAMergedMeetingWithdrawsTheStandInItsCopyGotWhileShownAlone)
{
    const Instant start = ten.addSecs(3600);
    const Instant fire = start.addSecs(-300);
    const Meeting copy =
        meeting(u"ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F:planning-%1"_s.arg(start.secondsSince2001()), start);
    const Meeting merged =
        meeting(u"work/planning-%1"_s.arg(start.secondsSince2001()), start).withMergedCopyIDs({copy.id()});
    const QString copysStandIn = fallbackID(copy, fire.addSecs(60));
    scheduler_.pending.insert(copysStandIn, {});
    meetings_ = {merged};
    coverage_ = CalendarReadCoverage{{u"work"_s}, false};

    pass(fire.addSecs(10));
    ASSERT_EQ(presenter_.presented.size(), 1);
    EXPECT_FALSE(scheduler_.pending.contains(copysStandIn)) << "the copy's stand-in stayed beside the card";
}

TEST_F(ReminderPassTest, ACardIsShownAtLeastAMinuteAndNotAfterItsAutoDismissMoment)
{
    test::ScopedLogCapture log;
    // Fire at 09:55 (UTC 08:55): the card shows until three minutes after the start.
    const Meeting a = meeting(u"A"_s, ten);
    meetings_ = {a};
    pass(now0);
    ASSERT_EQ(presenter_.presented.size(), 1);
    EXPECT_EQ(presenter_.presented[0].first, u"A"_s);
    EXPECT_DOUBLE_EQ(presenter_.presented[0].second, 480);
    EXPECT_EQ(state(u"A"_s), State::presented());
    EXPECT_EQ(log.messages(),
              QStringList{u"presenting a reminder card for a meeting starting 2025-03-04 09:00:00 +0000"_s});
    ASSERT_TRUE(stored());
    EXPECT_TRUE(stored()->dedupeEntries.contains(u"in-app-meeting-A-%1"_s.arg(now0.secondsSince2001())));

    // A snoozed meeting returning 10 s before its auto-dismiss moment stays a full minute.
    const Meeting b = meeting(u"B"_s, ten);
    meetings_ = {b};
    const Instant late = ten.addSecs(170);
    book().apply(MeetingReminderEvent::snoozed(late.addSecs(-1)), u"B"_s);
    pass(late);
    ASSERT_EQ(presenter_.presented.size(), 2);
    EXPECT_DOUBLE_EQ(presenter_.presented[1].second, 60);

    // Past the moment: not shown, over as expired, nothing logged.
    const Meeting c = meeting(u"C"_s, ten);
    meetings_ = {c};
    book().apply(MeetingReminderEvent::snoozed(ten.addSecs(100)), u"C"_s);
    log.sink().clear();
    pass(ten.addSecs(180));
    EXPECT_EQ(presenter_.presented.size(), 2);
    EXPECT_EQ(state(u"C"_s), State::finished(MeetingReminderOutcome::expired));
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST_F(ReminderPassTest, AKeyShownBeforeARestartIsNotShownAgain)
{
    const Meeting a = meeting(u"A"_s, ten);
    meetings_ = {a};
    pass(now0);
    ASSERT_EQ(presenter_.presented.size(), 1);

    // The next launch restores the book and the keys: no second card for the same reminder.
    presenter_.presented.clear();
    KeyValueStore reopened(stateDefaults_.filePath());
    Records restarted(reopened);
    restarted.restore(now0);
    EXPECT_EQ(restarted.book.state(u"A"_s), State::presented());
    pass(now0.addSecs(20), &restarted);
    EXPECT_TRUE(presenter_.presented.isEmpty());

    // Even when the meeting's state was not kept, the key alone keeps the card away, and the
    // reminder counts as handled.
    PersistedNotificationState keysOnly;
    keysOnly.dedupeEntries = stored()->dedupeEntries;
    ASSERT_EQ(NotificationStateStore::save(keysOnly, reopened), std::nullopt);
    KeyValueStore reopenedAgain(stateDefaults_.filePath());
    Records again(reopenedAgain);
    again.restore(now0);
    pass(now0.addSecs(20), &again);
    EXPECT_TRUE(presenter_.presented.isEmpty());
    EXPECT_EQ(again.book.state(u"A"_s), State::presented());
}

TEST_F(ReminderPassTest, FallbacksStayPendingUntilTheCardWindowCoversThem)
{
    const Meeting a = meeting(u"A"_s, ten.addSecs(3600));
    meetings_ = {a};
    const Instant fire = a.startDate().addSecs(-300);
    pass(now0);
    const QString id = fallbackID(a, fire.addSecs(60));
    EXPECT_EQ(scheduler_.pending.keys(), QStringList{id});
    EXPECT_EQ(scheduler_.pending.value(id).fireDate, fire.addSecs(60));
    // Slept through, the card shown at wake takes its place.
    EXPECT_EQ(scheduler_.pending.value(id).showLateUntil, std::nullopt);
    EXPECT_EQ(scheduler_.authorizationRequests, 1);

    // Already pending: neither scheduled again nor permission asked again.
    pass(now0.addSecs(60));
    EXPECT_EQ(scheduler_.scheduled.size(), 1);
    EXPECT_EQ(scheduler_.authorizationRequests, 1);

    // The pass inside the window shows the card and withdraws the fall-back.
    pass(fire.addSecs(10));
    EXPECT_EQ(presenter_.presented.size(), 1);
    EXPECT_TRUE(scheduler_.pending.isEmpty());

    // Permission refused: no fall-back, stale ones still withdrawn.
    const Meeting b = meeting(u"B"_s, ten.addSecs(7200));
    meetings_ = {b};
    scheduler_.authorized = false;
    scheduler_.pending.insert(u"meeting-stale-5-1"_s, {});
    pass(now0);
    EXPECT_TRUE(scheduler_.pending.isEmpty());
}

TEST_F(ReminderPassTest, ASnoozeThatOutlastsTheMeetingLapses)
{
    const Meeting a = meeting(u"A"_s, ten);
    meetings_ = {a};
    book().apply(MeetingReminderEvent::snoozed(ten.addSecs(5400)), u"A"_s);
    pass(ten.addSecs(1800));
    EXPECT_EQ(state(u"A"_s), State::finished(MeetingReminderOutcome::expired));
    EXPECT_TRUE(presenter_.presented.isEmpty());
}

} // namespace
} // namespace vantory
