/*
 * Follows a meeting list from its first refresh to the published state: the load state alone, what
 * an empty list and the access hint say, and then the view model over a fake provider. The
 * provider holds each fetch until a test releases it by its index, so a test can look at the model
 * in mid-read; waits run the Qt event loop. Settings and the current instant come from closures
 * that the model calls, which lets a test change them between reads. The usual order is refresh,
 * look, release, wait until done, look again.
 */
#include "LauncherCore/Panel/MeetingListViewModel.h"
#include "LauncherCore/Calendars/CalendarAccessHint.h"
#include "LauncherCore/Panel/MeetingListEmptyState.h"

#include "LauncherCore/Repository/FakeCalendarProvider.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace vantory {

// GoogleTest finds this by argument-dependent lookup, so it stands in the enum's own namespace,
// outside the anonymous one.
void PrintTo(CalendarAccessHint hint, std::ostream* os)
{
    *os << (hint == CalendarAccessHint::allowAccess ? "allowAccess" : "openSystemSettings");
}

void PrintTo(const MeetingListEmptyState& state, std::ostream* os)
{
    // Indexed by the number of the kind, so the names must keep the order of the enumerators, and
    // a new kind needs a name here before it can be printed.
    static const char* const names[] = {"allHidden", "calendarNotGranted", "calendarDenied", "calendarRestricted",
                                        "noMeetings"};
    *os << names[int(state.kind())] << "(" << state.count() << ")";
}

namespace {

using test::FakeCalendarProvider;
using Kind = MeetingListEmptyState::Kind;
using A = CalendarAccess;

const QTimeZone berlin("Europe/Berlin");
const Instant now = Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(8, 0), berlin));

// The id is the title as well, and the times are the same for all: 09:00 to 10:00 on the day of
// `now`, so a meeting counts as upcoming today. Tests tell meetings apart by id alone.
Meeting meeting(const char* id)
{
    return Meeting({.id = QString::fromUtf8(id),
                    .title = QString::fromUtf8(id),
                    .startDate = now.addSecs(3600),
                    .endDate = now.addSecs(7200),
                    .url = Url::parse(u"https://zoom.us/j/1"),
                    .calendarIdentifier = "work"});
}

MeetingSnapshot snapshotOf(std::initializer_list<const char*> ids)
{
    MeetingSnapshot s;
    for (const char* id : ids)
        s.todayUpcoming.append(meeting(id));
    return s;
}

QStringList upcomingIDs(const MeetingListViewModel& model)
{
    QStringList out;
    for (const Meeting& m : model.snapshot().todayUpcoming)
        out.append(m.id());
    return out;
}

QList<Meeting> meetings(std::initializer_list<const char*> ids)
{
    QList<Meeting> out;
    for (const char* id : ids)
        out.append(meeting(id));
    return out;
}

// "[a,b]" with " 1 hidden" and " refreshing" where they apply; "not loaded" before any read.
QString described(const MeetingListLoadState& state)
{
    // Before the first load there is no snapshot to read, so this check has to come first.
    if (!state.hasLoaded())
        return "not loaded";
    QStringList ids;
    for (const Meeting& m : state.snapshot()->todayUpcoming)
        ids.append(m.id());
    QString text = "[" + ids.join(',') + "]";
    if (state.snapshot()->hiddenCount > 0)
        text += QString(" %1 hidden").arg(state.snapshot()->hiddenCount);
    return text + (state.isRefreshing() ? " refreshing" : "");
}

// Runs the event loop until `done` holds (the held fetches and the worker answer through it).
template <typename Predicate> bool processUntil(Predicate done)
{
    // Gives up after about ten seconds, so a condition that never holds fails the test rather than
    // hanging it. The condition is asked once more at the end, which counts a change made by the
    // last round of events.
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(MeetingListLoadState, StartedAndFinished)
{
    MeetingListLoadState state;
    EXPECT_FALSE(state.hasLoaded());
    EXPECT_FALSE(state.snapshot());
    state.refreshStarted();
    EXPECT_EQ(state, MeetingListLoadState::notLoaded()); // no state of its own for a first load

    // Finishing puts in the new snapshot and clears the refreshing flag together; starting again
    // sets the flag and leaves the snapshot.
    state.refreshFinished(snapshotOf({"a"}));
    EXPECT_EQ(state, MeetingListLoadState::loaded(snapshotOf({"a"}), false));
    state.refreshStarted();
    EXPECT_EQ(state, MeetingListLoadState::loaded(snapshotOf({"a"}), true));
    EXPECT_NE(state, MeetingListLoadState::loaded(snapshotOf({"b"}), true));
    state.refreshFinished(snapshotOf({"b"}));
    EXPECT_EQ(state, MeetingListLoadState::loaded(snapshotOf({"b"}), false));
}

TEST(MeetingListEmptyState, AccessExplainsTheListOnlyWithoutCalendarLinks)
{
    // Without links the access is looked at first, and the hidden count matters only once it is
    // granted: denied with 2 hidden is calendarDenied, granted with 3 is allHidden(3). With links
    // the access has no say in these rows: denied with 1 hidden is allHidden(1). A count of -1 is
    // taken like 0.
    const struct {
        CalendarAccess access;
        qint64 hidden;
        bool links;
        MeetingListEmptyState expected;
    } cases[] = {
        {A::notDetermined, 3, false, MeetingListEmptyState::of(Kind::calendarNotGranted)},
        {A::requesting, 0, false, MeetingListEmptyState::of(Kind::calendarNotGranted)},
        {A::writeOnly, 0, false, MeetingListEmptyState::of(Kind::calendarNotGranted)},
        {A::denied, 2, false, MeetingListEmptyState::of(Kind::calendarDenied)},
        {A::restricted, 0, false, MeetingListEmptyState::of(Kind::calendarRestricted)},
        {A::granted, 3, false, MeetingListEmptyState::allHidden(3)},
        {A::granted, 0, false, MeetingListEmptyState::of(Kind::noMeetings)},
        {A::granted, -1, false, MeetingListEmptyState::of(Kind::noMeetings)},
        {A::denied, 0, true, MeetingListEmptyState::of(Kind::noMeetings)},
        {A::denied, 1, true, MeetingListEmptyState::allHidden(1)},
        {A::writeOnly, 5, true, MeetingListEmptyState::allHidden(5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeetingListEmptyState(c.access, c.hidden, c.links), c.expected)
            << int(c.access) << " hidden " << c.hidden << " links " << c.links;
    }
}

TEST(CalendarAccessHint, OfferedOnlyBesideCalendarLinksUntilDismissed)
{
    using H = CalendarAccessHint;
    // A hint needs links and no dismissal. Then notDetermined and writeOnly give allowAccess and
    // denied gives openSystemSettings, while requesting, granted and restricted give none.
    const struct {
        CalendarAccess access;
        bool links;
        bool dismissed;
        std::optional<CalendarAccessHint> expected;
    } cases[] = {
        {A::notDetermined, true, false, H::allowAccess}, {A::writeOnly, true, false, H::allowAccess},
        {A::denied, true, false, H::openSystemSettings}, {A::requesting, true, false, std::nullopt},
        {A::granted, true, false, std::nullopt},         {A::restricted, true, false, std::nullopt},
        {A::denied, true, true, std::nullopt},           {A::writeOnly, false, false, std::nullopt},
        {A::denied, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalendarAccessHints::kind(c.access, c.links, c.dismissed), c.expected)
            << int(c.access) << " links " << c.links << " dismissed " << c.dismissed;
    }
    EXPECT_EQ(CalendarAccessHints::question(), "Also show meetings from your system calendar?");
    EXPECT_EQ(CalendarAccessHints::buttonTitle(H::allowAccess), "Allow");
    EXPECT_EQ(CalendarAccessHints::buttonTitle(H::openSystemSettings), "Open Settings");
}

// One model over one held provider. GoogleTest builds a new fixture for each test, so fetch
// indices and settingsReads start at 0 every time.
class MeetingListViewModelTest : public ::testing::Test {
protected:
    MeetingListViewModelTest()
    {
        provider->holdFetches = true;
        settings.timeZone = berlin;
        settings.daysBack = 0;
        settings.daysAhead = 0;
    }

    // Starts a refresh; it stays at the provider until the test releases its fetch.
    QCoro::Task<> start() { return model.refresh(); }
    // `fetch` is the index in provider->fetches, in the order the reads began, and the meetings
    // given are its answer.
    void finish(qsizetype fetch, std::initializer_list<const char*> ids) { provider->release(fetch, meetings(ids)); }

    // Members are built in this order and destroyed in reverse: the model takes the provider in
    // its initializer and reads settings and settingsReads through `this`, so it must stay last.
    std::shared_ptr<FakeCalendarProvider> provider = std::make_shared<FakeCalendarProvider>();
    LauncherSettings settings;
    int settingsReads = 0;
    MeetingListViewModel model{std::make_shared<MeetingRepository>(provider, berlin),
                               [this] {
                                   ++settingsReads;
                                   return settings;
                               },
                               [] { return now; }};
};

TEST_F(MeetingListViewModelTest, BeforeAnyRefreshTheSnapshotIsEmpty)
{
    EXPECT_FALSE(model.loadState().hasLoaded());
    // The model gives an empty snapshot where the load state gives none, so a caller need not
    // check for a load.
    EXPECT_EQ(model.snapshot(), MeetingSnapshot::empty());
    EXPECT_FALSE(model.nextMeeting());
    EXPECT_EQ(settingsReads, 0); // creating it does not refresh
}

TEST_F(MeetingListViewModelTest, ARefreshPublishesItsSnapshot)
{
    QList<MeetingListLoadState> seen;
    // Subscribing delivers the current state at once: that is the first of the two unloaded states
    // below, and the start of the refresh is the second.
    model.subscribe(&model, [&seen](const MeetingListLoadState& state) { seen.append(state); });

    bool done = false;
    start().then([&done] { done = true; });
    // Observers hear of the start even though nothing was loaded yet.
    EXPECT_EQ(seen, (QList{MeetingListLoadState(), MeetingListLoadState()}));
    finish(0, {"a"});
    ASSERT_TRUE(processUntil([&] { return done; }));

    EXPECT_EQ(upcomingIDs(model), QStringList{"a"});
    EXPECT_EQ(model.snapshot().generatedAt, now);
    ASSERT_TRUE(model.nextMeeting());
    EXPECT_EQ(model.nextMeeting()->id(), "a");
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.last(), MeetingListLoadState::loaded(model.snapshot(), false));

    // The next refresh keeps the old snapshot on show while it runs.
    done = false;
    start().then([&done] { done = true; });
    EXPECT_EQ(model.loadState(), MeetingListLoadState::loaded(seen.last().snapshot().value(), true));
    finish(1, {"b"});
    ASSERT_TRUE(processUntil([&] { return done; }));
    EXPECT_EQ(upcomingIDs(model), QStringList{"b"});
    EXPECT_FALSE(model.loadState().isRefreshing());
}

// A calendar slow to answer holds one read: refreshes asked for meanwhile start none of their own,
// and all of them are served by one read after it, which sees what changed meanwhile.
TEST_F(MeetingListViewModelTest, RefreshesDuringAReadShareOneReadAfterIt)
{
    bool firstDone = false;
    int laterDone = 0;
    start().then([&] { firstDone = true; });
    start().then([&] { ++laterDone; });
    start().then([&] { ++laterDone; });
    EXPECT_EQ(provider->fetches.size(), 1) << "a read started beside the one under way";

    finish(0, {"first"});
    ASSERT_TRUE(processUntil([&] { return firstDone; }));
    EXPECT_EQ(upcomingIDs(model), QStringList{"first"});
    // The read that serves both waiting refreshes began by itself as the first one ended. Their
    // tasks stay open, because the first read may have begun before the change they were asked
    // for.
    EXPECT_EQ(provider->fetches.size(), 2);
    EXPECT_EQ(laterDone, 0) << "a refresh asked for during the first read ended with it";

    finish(1, {"second"});
    ASSERT_TRUE(processUntil([&] { return laterDone == 2; }));
    EXPECT_EQ(upcomingIDs(model), QStringList{"second"});
    EXPECT_FALSE(model.loadState().isRefreshing());
    // Three refreshes, two reads: the last one to finish starts no further read.
    EXPECT_EQ(provider->fetches.size(), 2);
}

// Each read is shown as it completes, refreshing while the read after it is still to come.
TEST_F(MeetingListViewModelTest, EveryCompletedReadIsShown)
{
    bool loaded = false;
    start().then([&] { loaded = true; });
    finish(0, {"first"});
    ASSERT_TRUE(processUntil([&] { return loaded; }));

    QList<MeetingListLoadState> shown;
    // Subscribed after the first load, so the list opens with "[first]", the state at that moment.
    model.subscribe(&model, [&shown](const MeetingListLoadState& state) { shown.append(state); });
    bool done = false;
    // A QCoro task starts at once and runs on when its handle is dropped, so the result can be
    // ignored. This is fetch 1; the refresh after it waits for fetch 2.
    start();
    start().then([&] { done = true; });
    finish(1, {"older"});
    // Fetch 2 exists only after fetch 1 has been answered, so it cannot be released before this
    // wait.
    ASSERT_TRUE(processUntil([&] { return provider->fetches.size() == 3; }));
    finish(2, {"newer"});
    ASSERT_TRUE(processUntil([&] { return done; }));

    QStringList published;
    for (const MeetingListLoadState& state : shown)
        published.append(described(state));
    // "[older]" is already marked as refreshing, since another read follows it, so the list does
    // not look finished between the two reads.
    EXPECT_EQ(published,
              (QStringList{"[first]", "[first] refreshing", "[first] refreshing", "[older] refreshing", "[newer]"}));
}

TEST_F(MeetingListViewModelTest, EachReadReadsTheSettingsOnceAtItsStart)
{
    // Three refreshes, with daysAhead at 0, 5 and 7. The first reads 0 at once; the other two
    // share a read that begins later and finds 7, so the 5 is never fetched. Settings are read
    // twice, not three times.
    start();
    settings.daysAhead = 5;
    start();
    settings.daysAhead = 7;
    start();
    ASSERT_EQ(provider->fetches.size(), 1);
    EXPECT_EQ(provider->fetches[0].daysAhead, 0);
    EXPECT_EQ(settingsReads, 1);
    finish(0, {});
    ASSERT_TRUE(processUntil([&] { return provider->fetches.size() == 2; }));
    EXPECT_EQ(provider->fetches[1].daysAhead, 7) << "the read after the first did not see the settings of its start";
    EXPECT_EQ(settingsReads, 2);
    finish(1, {});
    // Lets the second read end before the model and the provider are destroyed.
    ASSERT_TRUE(processUntil([&] { return model.loadState().hasLoaded() && !model.loadState().isRefreshing(); }));
}

// What goes by the time goes on with the meetings the provider has in hand while a read is slow:
// they are shown, still refreshing, unless the provider cannot tell, or nothing was loaded yet
// and nothing is in hand (the list keeps its placeholder rather than say there is nothing).
TEST_F(MeetingListViewModelTest, WhileAReadIsSlowTheMeetingsInHandAreShown)
{
    // nullopt in inHand means that the provider cannot tell, and leaves the state as it was. An
    // empty list is an answer: it replaces "[loaded]" with "[]", but before any load it leaves the
    // state unloaded, unless a hidden meeting gives the list something to say.
    const struct {
        const char* name;
        bool loadedBefore;
        std::optional<QList<Meeting>> inHand;
        QString expected;
    } cases[] = {
        {"loaded, other meetings in hand", true, meetings({"hand"}), "[hand] refreshing"},
        {"nothing loaded yet, meetings in hand", false, meetings({"hand"}), "[hand] refreshing"},
        {"loaded, nothing in hand", true, meetings({}), "[] refreshing"},
        {"nothing loaded yet, only a hidden meeting in hand", false, meetings({"hidden"}), "[] 1 hidden refreshing"},
        {"nothing loaded yet, nothing in hand", false, meetings({}), "not loaded"},
        {"loaded, the provider cannot tell", true, std::nullopt, "[loaded] refreshing"},
        {"nothing loaded yet, the provider cannot tell", false, std::nullopt, "not loaded"},
    };
    // A dismissed meeting is counted as hidden and not listed, which is what gives "[] 1 hidden".
    settings.dismissedMeetingIDs = {"hidden"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<FakeCalendarProvider>();
        source->holdFetches = true;
        MeetingListViewModel subject(
            std::make_shared<MeetingRepository>(source, berlin), [this] { return settings; }, [] { return now; });
        if (c.loadedBefore) {
            subject.refresh();
            source->release(0, meetings({"loaded"}));
            ASSERT_TRUE(processUntil([&] { return subject.loadState().hasLoaded(); }));
        }
        bool refreshed = false;
        // This read stays held, so the meetings in hand are asked for while it is under way.
        subject.refresh().then([&] { refreshed = true; });
        source->inHand = c.inHand;
        bool done = false;
        subject.showMeetingsInHand().then([&] { done = true; });
        ASSERT_TRUE(processUntil([&] { return done; }));
        EXPECT_EQ(described(subject.loadState()), c.expected);
        ASSERT_EQ(source->inHandAsks.size(), 1);
        // The query must equal that of the read under way; otherwise the list could switch to
        // another range of days and back.
        EXPECT_EQ(source->inHandAsks[0], source->fetches.last()) << "asked for other meetings than the read";
        if (subject.loadState().hasLoaded() && c.inHand) {
            // A snapshot built from meetings in hand claims no calendar as read.
            EXPECT_EQ(subject.snapshot().calendarCoverage, CalendarReadCoverage::nothing());
        }

        source->release(source->fetches.size() - 1, meetings({"read"}));
        ASSERT_TRUE(processUntil([&] { return refreshed; }));
        EXPECT_EQ(described(subject.loadState()), "[read]");
    }
}

// The list says when the calendars were last read. The meetings in hand were not read: they keep
// the time of the read before them, or none before any read, and the read that completes after
// them carries its own start, so the time shown never goes back.
TEST_F(MeetingListViewModelTest, TheTimeOfReadingIsTheLastReadsAndNeverGoesBack)
{
    // The times are whole seconds after `now`. The read begins at 60 s and is answered at 90 s,
    // yet it is shown with 60; the meetings in hand are gathered at 63 s and still say 0, the time
    // of the read before.
    const struct {
        const char* name;
        bool loadedBefore;
        QStringList shown;
    } cases[] = {
        {"a read shown before",
         true,
         {"[loaded] at 0 s", "[loaded] refreshing at 0 s", "[hand] refreshing at 0 s", "[read] at 60 s"}},
        {"nothing read yet", false, {"[hand] refreshing, never read", "[read] at 60 s"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Instant clock = now;
        auto source = std::make_shared<FakeCalendarProvider>();
        source->holdFetches = true;
        source->inHand = meetings({"hand"});
        MeetingListViewModel subject(
            std::make_shared<MeetingRepository>(source, berlin), [this] { return settings; },
            [&clock] { return clock; });
        QStringList shown;
        subject.subscribe(&subject, [&shown](const MeetingListLoadState& state) {
            // Unloaded states are left out, so the second row begins with the meetings in hand.
            if (!state.hasLoaded())
                return;
            const std::optional<Instant> readAt = state.snapshot()->calendarsReadAt;
            shown.append(described(state)
                         + (readAt ? QString(" at %1 s").arg(now.msecsTo(*readAt) / 1000) : QString(", never read")));
        });
        if (c.loadedBefore) {
            subject.refresh();
            source->release(0, meetings({"loaded"}));
            ASSERT_TRUE(processUntil([&] { return subject.loadState().hasLoaded(); }));
        }
        clock = now.addSecs(60);
        bool refreshed = false;
        subject.refresh().then([&] { refreshed = true; });
        clock = now.addSecs(63);
        bool inHand = false;
        subject.showMeetingsInHand().then([&] { inHand = true; });
        ASSERT_TRUE(processUntil([&] { return inHand; }));
        clock = now.addSecs(90);
        source->release(source->fetches.size() - 1, meetings({"read"}));
        ASSERT_TRUE(processUntil([&] { return refreshed; }));
        EXPECT_EQ(shown, c.shown);
    }
}

// The fresh read wins: the meetings in hand are not shown over a read that completed while they
// were being gathered, nor when no read is under way.
TEST_F(MeetingListViewModelTest, TheMeetingsInHandGiveWayToAReadThatCompleted)
{
    enum class Meanwhile { nothing, readCompleted, readCompletedWithAnotherQueued, noReadUnderWay };
    const struct {
        const char* name;
        Meanwhile meanwhile;
        QString expected;
    } cases[] = {
        {"the read still under way", Meanwhile::nothing, "[hand] refreshing"},
        {"the read completed meanwhile", Meanwhile::readCompleted, "[read]"},
        {"the read completed meanwhile, another one queued", Meanwhile::readCompletedWithAnotherQueued,
         "[read] refreshing"},
        {"no read under way", Meanwhile::noReadUnderWay, "[loaded]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<FakeCalendarProvider>();
        source->holdFetches = true;
        // Holds the answer about the meetings in hand until releaseInHand, apart from the fetches,
        // so the test chooses which of the two comes first.
        source->holdInHand = true;
        source->inHand = meetings({"hand"});
        MeetingListViewModel subject(
            std::make_shared<MeetingRepository>(source, berlin), [this] { return settings; }, [] { return now; });
        subject.refresh();
        source->release(0, meetings({"loaded"}));
        ASSERT_TRUE(processUntil([&] { return subject.loadState().hasLoaded(); }));
        if (c.meanwhile != Meanwhile::noReadUnderWay)
            subject.refresh();

        bool done = false;
        subject.showMeetingsInHand().then([&] { done = true; });
        if (c.meanwhile == Meanwhile::noReadUnderWay) {
            ASSERT_TRUE(processUntil([&] { return done; }));
            EXPECT_TRUE(source->inHandAsks.isEmpty()) << "asked for the meetings in hand with no read under way";
            EXPECT_EQ(described(subject.loadState()), c.expected);
            continue;
        }
        ASSERT_EQ(source->inHandAsks.size(), 1);
        // Asked for while fetch 1 is held, so it waits and becomes fetch 2 when fetch 1 is
        // answered.
        if (c.meanwhile == Meanwhile::readCompletedWithAnotherQueued)
            subject.refresh();
        if (c.meanwhile != Meanwhile::nothing) {
            source->release(1, meetings({"read"}));
            // Without this wait the late answer could reach the model ahead of the read.
            ASSERT_TRUE(processUntil([&] { return upcomingIDs(subject) == QStringList{"read"}; }));
        }
        // With another read queued the model is refreshing again at this point, so that alone is
        // not enough to accept the meetings in hand: they were gathered beside fetch 1, which has
        // completed.
        source->releaseInHand(0);
        ASSERT_TRUE(processUntil([&] { return done; }));
        EXPECT_EQ(described(subject.loadState()), c.expected);

        // The reads still under way answer, so that none outlives the case.
        const qsizetype last = source->fetches.size() - 1;
        // Fetch 1 has been answered in the readCompleted row and none followed it, so nothing is
        // left to release there.
        if (c.meanwhile != Meanwhile::readCompleted)
            source->release(last, meetings({"read"}));
        ASSERT_TRUE(processUntil([&] { return !subject.loadState().isRefreshing(); }));
    }
}

} // namespace
} // namespace vantory
