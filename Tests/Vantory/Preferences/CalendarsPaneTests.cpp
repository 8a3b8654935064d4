/*
 * Checks the calendars pane inside a shown PreferencesView, with a fake provider that holds each
 * access request open until the test answers it. The fixture's open() builds the store, the
 * provider, the access controller and the view in that order. A test then fills the provider's
 * sources, calls answer() with a request's index and waits for isLoadingCalendars() to turn false
 * before it looks at the loaded rows. Edits go in as clicks and keys on the pane's widgets and are
 * read back from the settings store or the controller. The two plain tests at the top need no
 * window, since they check static functions.
 */
#include "PreferencesTestSupport.h"

#include "LauncherCore/Panel/MeetingListEmptyStateText.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/Preferences/CalendarsPane.h"
#include "Vantory/Preferences/DisclosureButton.h"
#include "Vantory/Preferences/PreferencesView.h"

#include <gtest/gtest.h>

#include "Vantory/Settings/CalendarLinkRow.h"
#include <QApplication>
#include <QCheckBox>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::PreferencesWorld;

// Goes on reporting the state it was built with and grants a full-access request exactly when that
// state is granted, so the results do not depend on the desktop the tests run on.
class FixedAccess final : public CalendarAccessEnvironment {
public:
    explicit FixedAccess(CalendarAccess access) : access(access) { }
    CalendarAccess currentAccess() const override { return access; }
    QCoro::Task<bool> requestFullAccess() override { co_return access == CalendarAccess::granted; }
    ActivationPolicy activationPolicy() const override { return ActivationPolicy::accessory; }
    // Drops the change, so activationPolicy() still answers accessory whatever was asked for.
    void setActivationPolicy(ActivationPolicy, bool) override { }
    CalendarAccess access;
};

// A provider whose access requests wait until the test answers them, in order.
class HeldProvider final : public CalendarProviding {
public:
    // Each call appends a promise of its own, so an index in requests is the order of the calls: 0
    // for the load made on opening, 1 for the first refresh after it. The coroutine then suspends
    // until answer() finishes that promise.
    QCoro::Task<CalendarAccess> requestAccessIfNeeded() override
    {
        auto promise = std::make_shared<QPromise<CalendarAccess>>();
        // Reports the work as started, so the future taken from the promise stands for something
        // still running.
        promise->start();
        requests.append(promise);
        QFuture<CalendarAccess> answer = promise->future();
        co_return co_await answer;
    }
    QList<CalendarDescriptor> availableCalendars() override { return {}; }
    QList<CalendarSourceDescriptor> calendarsBySource() override { return sources; }
    // An empty result is enough, because these tests look at the lists of calendars and not at
    // meetings.
    QCoro::Task<CalendarFetchResult> fetchMeetings(qint64, qint64, bool, bool, bool, QSet<QString>) override
    {
        co_return CalendarFetchResult{};
    }

    // The result goes in before finish(), since a finished promise takes no more results and the
    // waiting coroutine needs one to resume with. The index must be below requests.size(); the
    // fixture's answer() waits for that first.
    void answer(qsizetype index, CalendarAccess access)
    {
        requests[index]->addResult(access);
        requests[index]->finish();
    }

    // Handed out as it stands at each call, so a test may fill it after open() but has to do so
    // before it answers the request whose load should see it.
    QList<CalendarSourceDescriptor> sources;
    // Shared pointers, because a QPromise cannot be copied and QList needs elements that can.
    // Answered promises stay in the list, so the later indexes do not shift.
    QList<std::shared_ptr<QPromise<CalendarAccess>>> requests;
};

// One fixed colour for all, so that descriptors made from the same three strings match when a test
// compares whole lists.
CalendarDescriptor calendar(const QString& id, const QString& title, const QString& source)
{
    return CalendarDescriptor{id, title, source, u"#0A84FF"_s};
}

// The ics: prefix is what sets this identifier apart from plain ones such as "work"; the tests
// expect calendars that carry it to be kept out of the system lists.
const QString linkID = u"ics:2F1D2C4A-6B7E-4B1C-9D3E-1A2B3C4D5E6F"_s;

// A test has to call open() before anything else here: until then view_ is empty and controller()
// has nothing to refer to.
class CalendarsPaneTest : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros need that, so its results are handed over through the
    // members. When it is done, the first load is still waiting as request 0.
    void open(CalendarAccess access, const VantorySettings& initial = {})
    {
        world_.openStore(initial);
        provider_ = std::make_shared<HeldProvider>();
        accessController_ = std::make_unique<CalendarAccessController>(std::make_shared<FixedAccess>(access));
        PreferencesController::Services services = world_.services();
        services.calendarProvider = provider_;
        // A raw pointer: the fixture keeps ownership, and the access controller must live longer
        // than the view.
        services.calendarAccess = accessController_.get();
        view_ = std::make_unique<PreferencesView>(services, PreferencesSection::calendars, false);
        view_->resize(760, 560);
        // A child's isVisible() is true just when its ancestors are shown too, so the visibility
        // checks below depend on the window being shown.
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        pane_ = qobject_cast<CalendarsPane*>(view_->pane(PreferencesSection::calendars));
        ASSERT_TRUE(pane_);
    }
    PreferencesController& controller() { return view_->controller(); }
    // Waits until the request has arrived, as a load may reach the provider only after the event
    // loop has run. For index 2 that means at least three requests in the list.
    void answer(qsizetype index, CalendarAccess access)
    {
        ASSERT_TRUE(test::waitFor([&] { return provider_->requests.size() > index; }));
        provider_->answer(index, access);
    }
    QStringList sourceTitles() const
    {
        QStringList titles;
        for (const CalendarSourceDescriptor& source : view_->controller().calendarSources())
            titles.append(source.title);
        return titles;
    }

    // Members are destroyed from the bottom up: the view first, then the access controller and the
    // provider it uses, and the world last. Anything new that the view depends on belongs above
    // view_.
    PreferencesWorld world_;
    std::shared_ptr<HeldProvider> provider_;
    std::unique_ptr<CalendarAccessController> accessController_;
    std::unique_ptr<PreferencesView> view_;
    CalendarsPane* pane_ = nullptr;
};

// Loops over EnumCases, so a state added there is checked without a new line here. Granted is the
// one state with a title of its own.
TEST(CalendarsPaneText, EveryAccessStateHasItsEmptyListText)
{
    for (CalendarAccess access : EnumCases<CalendarAccess>::values) {
        const CalendarsPane::EmptyListText text = CalendarsPane::emptyListText(access);
        EXPECT_EQ(text.title, access == CalendarAccess::granted ? u"No calendars loaded"_s : u"No calendar access"_s);
        EXPECT_FALSE(text.message.isEmpty());
        // contains() minds the case, so "Mac" would not find "macOS" and both need a check.
        EXPECT_FALSE(text.message.contains(u"macOS"_s) || text.message.contains(u"EventKit"_s)
                     || text.message.contains(u"Mac"_s));
    }
    EXPECT_TRUE(CalendarsPane::emptyListText(CalendarAccess::restricted)
                    .message.contains(u"calendar service is not running"_s));
    // The meeting list explains the same state in the same words.
    EXPECT_EQ(CalendarsPane::emptyListText(CalendarAccess::restricted).message,
              MeetingListEmptyStateText::message(
                  MeetingListEmptyState::of(MeetingListEmptyState::Kind::calendarRestricted), 7, false));
    EXPECT_TRUE(CalendarsPane::emptyListText(CalendarAccess::granted).message.contains(u"has no calendars yet"_s));
}

// Covers three cases: a source with a system calendar passes unchanged, a mixed one goes from two
// calendars to one, and one that holds just a link is dropped instead of staying as an empty
// heading. The order of the sources is kept.
TEST(CalendarsPaneSources, LinkCalendarsAreLeftOutAndSourcesWithoutSystemCalendarsDropped)
{
    const QList<CalendarSourceDescriptor> sources{
        {u"Work"_s, {calendar(u"work"_s, u"Work"_s, u"Work"_s)}},
        {u"Mixed"_s, {calendar(linkID, u"Feed"_s, u"Mixed"_s), calendar(u"home"_s, u"Home"_s, u"Mixed"_s)}},
        {u"Calendar links"_s, {calendar(linkID, u"Feed"_s, u"Calendar links"_s)}},
    };
    const QList<CalendarSourceDescriptor> expected{
        {u"Work"_s, {calendar(u"work"_s, u"Work"_s, u"Work"_s)}},
        {u"Mixed"_s, {calendar(u"home"_s, u"Home"_s, u"Mixed"_s)}},
    };
    EXPECT_EQ(PreferencesController::systemCalendarSources(sources), expected);
}

TEST_F(CalendarsPaneTest, WithoutAccessTheListExplainsWhyAndTheOtherSectionsStay)
{
    open(CalendarAccess::denied);
    // While the first load waits, the spinner shows and the texts do not.
    EXPECT_TRUE(controller().isLoadingCalendars());
    EXPECT_TRUE(pane_->loadingIndicator()->isVisible());
    EXPECT_FALSE(pane_->emptyList()->isVisible());
    // A denial has to end the load as well; otherwise the wait below would run out with the
    // spinner still showing.
    answer(0, CalendarAccess::denied);
    ASSERT_TRUE(test::waitFor([&] { return !controller().isLoadingCalendars(); }));
    EXPECT_FALSE(pane_->loadingIndicator()->isVisible());
    EXPECT_TRUE(pane_->emptyList()->isVisible());
    EXPECT_EQ(pane_->emptyTitle()->text(), u"No calendar access"_s);
    EXPECT_EQ(pane_->emptyMessage()->text(), CalendarsPane::emptyListText(CalendarAccess::denied).message);
    EXPECT_TRUE(pane_->sourceRows().isEmpty());
    // One box for each entry of includeToggles(), so a toggle added there changes this number.
    EXPECT_EQ(pane_->includeBoxes().size(), 6);
    EXPECT_TRUE(pane_->linkRows()->isVisible());
    EXPECT_EQ(pane_->refreshButton()->toolTip(), u"Refresh calendars"_s);
    EXPECT_EQ(pane_->refreshButton()->accessibleName(), u"Refresh calendars"_s);
}

// Access is granted and the provider does have a calendar, yet the pane counts as empty, because
// the filter takes out the link calendar and with it the source.
TEST_F(CalendarsPaneTest, WithOnlyLinkCalendarsTheGrantedTextsShow)
{
    open(CalendarAccess::granted);
    provider_->sources = {{u"Calendar links"_s, {calendar(linkID, u"Feed"_s, u"Calendar links"_s)}}};
    answer(0, CalendarAccess::granted);
    ASSERT_TRUE(test::waitFor([&] { return !controller().isLoadingCalendars(); }));
    EXPECT_TRUE(pane_->emptyList()->isVisible());
    EXPECT_EQ(pane_->emptyTitle()->text(), u"No calendars loaded"_s);
    EXPECT_TRUE(controller().allCalendarIDs().isEmpty());
}

// Follows three requests: 0 fills the list with Work, and two clicks in a row make 1 and 2.
// Request 1 is out of date before its answer comes, so it may touch neither the list nor the
// loading flag; 2 brings in Home.
TEST_F(CalendarsPaneTest, ASecondRefreshCancelsTheFirstLoadWhichThenWritesNothing)
{
    open(CalendarAccess::granted);
    provider_->sources = {{u"Work"_s, {calendar(u"work"_s, u"Work"_s, u"Work"_s)}}};
    answer(0, CalendarAccess::granted);
    ASSERT_TRUE(test::waitFor([&] { return !controller().isLoadingCalendars(); }));
    ASSERT_EQ(sourceTitles(), QStringList{u"Work"_s});
    ASSERT_EQ(pane_->sourceRows().size(), 1);

    QTest::mouseClick(pane_->refreshButton(), Qt::LeftButton);
    QTest::mouseClick(pane_->refreshButton(), Qt::LeftButton);
    // The counter stands at 2 after two clicks, the same number as the provider's index for the
    // newest request.
    EXPECT_EQ(controller().calendarLoadRequest(), 2);
    EXPECT_TRUE(controller().isLoadingCalendars());
    // The list shown stays while it loads.
    EXPECT_EQ(pane_->sourceRows().size(), 1);

    // Changed before the outdated answer, so that a write by request 1 would show: the titles
    // would no longer read Work.
    provider_->sources = {{u"Home"_s, {calendar(u"home"_s, u"Home"_s, u"Home"_s)}}};
    answer(1, CalendarAccess::denied);
    // Gives the outdated coroutine its chance to run. Without this the next checks could pass
    // merely because it had not resumed yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller().isLoadingCalendars());
    EXPECT_EQ(sourceTitles(), QStringList{u"Work"_s});

    answer(2, CalendarAccess::granted);
    ASSERT_TRUE(test::waitFor([&] { return !controller().isLoadingCalendars(); }));
    EXPECT_EQ(sourceTitles(), QStringList{u"Home"_s});
    EXPECT_EQ(controller().allCalendarIDs(), QSet<QString>{u"home"_s});
    EXPECT_EQ(pane_->sourceRows().size(), 1);
}

// The editor holds the raw text and the store the parsed list. "^Focus$" and two Returns make
// three lines, two of them blank, so the label must say 1 pattern.
TEST_F(CalendarsPaneTest, ThePatternEditorKeepsBlankLinesAndTheLabelCountsOnlyParsedPatterns)
{
    VantorySettings initial;
    initial.dismissedMeetingIDs = {u"a"_s, u"b"_s};
    open(CalendarAccess::granted, initial);
    EXPECT_EQ(pane_->hiddenMeetingsToggle()->text(), u"Hidden meetings (2)"_s);
    EXPECT_FALSE(pane_->hiddenMeetingsContent()->isVisible());
    QTest::mouseClick(pane_->hiddenMeetingsToggle(), Qt::LeftButton);
    EXPECT_TRUE(controller().isDisclosed(PreferencesDisclosure::hiddenMeetings));
    EXPECT_TRUE(pane_->hiddenMeetingsContent()->isVisible());

    pane_->patternEditor()->setFocus();
    QTest::keyClicks(pane_->patternEditor(), u"^Focus$"_s);
    QTest::keyClick(pane_->patternEditor(), Qt::Key_Return);
    QTest::keyClick(pane_->patternEditor(), Qt::Key_Return);
    EXPECT_EQ(pane_->patternEditor()->toPlainText(), u"^Focus$\n\n"_s);
    // Nothing takes the focus away or confirms the text before this check, so the patterns must be
    // saved while they are typed.
    EXPECT_EQ(world_.settingsStore->settings().calendars.ignoredTitlePatterns, QStringList{u"^Focus$"_s});
    EXPECT_EQ(pane_->hiddenMeetingsToggle()->text(), u"Hidden meetings (2 meetings, 1 pattern)"_s);

    // "Show Again" brings the hidden meetings back and its row goes.
    EXPECT_TRUE(pane_->showAgainRow()->isVisible());
    EXPECT_EQ(pane_->hiddenCountLabel()->text(), u"2 meetings hidden from the list"_s);
    // Lets pending layout and paint events run, so the picture shows the section opened and the
    // label changed.
    QCoreApplication::processEvents();
    test::saveScreenshot(view_->grab().toImage(), u"CalendarsPane-HiddenMeetingsInWindow"_s);
    QTest::mouseClick(pane_->showAgainButton(), Qt::LeftButton);
    EXPECT_TRUE(world_.settingsStore->settings().dismissedMeetingIDs.isEmpty());
    EXPECT_FALSE(pane_->showAgainRow()->isVisible());
    EXPECT_EQ(pane_->hiddenMeetingsToggle()->text(), u"Hidden meetings (1 pattern)"_s);
    // Bringing the meetings back must not refill the editor from the parsed patterns, which would
    // lose the blank lines.
    EXPECT_EQ(pane_->patternEditor()->toPlainText(), u"^Focus$\n\n"_s);
}

// Tab and Shift+Tab leave the pattern editor for the next and the previous control, as everywhere
// else in the window, and write nothing into the patterns.
TEST_F(CalendarsPaneTest, TabAndShiftTabMoveOutOfThePatternEditor)
{
    // Request 0 stays unanswered: the pattern editor does not depend on the list of calendars.
    open(CalendarAccess::granted);
    // A hidden widget cannot hold the focus, so the section is opened first.
    controller().setDisclosed(PreferencesDisclosure::hiddenMeetings, true);
    ASSERT_TRUE(pane_->hiddenMeetingsContent()->isVisible());
    // QApplication::focusWidget() reports a widget in the active window, so the focus checks need
    // this window to be active.
    view_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get()));
    QPlainTextEdit* editor = pane_->patternEditor();
    editor->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(editor->hasFocus());
    QTest::keyClicks(editor, u"Standup"_s);

    QTest::keyClick(editor, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    EXPECT_NE(next, editor) << "Tab stayed in the editor";
    // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier. It is sent once from the next
    // control, to come back, and once from the editor, to go on to the control before it.
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), editor) << "Shift+Tab did not come back to the editor";
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    QWidget* previous = QApplication::focusWidget();
    EXPECT_NE(previous, editor) << "Shift+Tab stayed in the editor";
    // Different controls on the two sides show that the keys move in opposite directions.
    EXPECT_NE(previous, next);

    // A Tab taken as text would leave "Standup" with a tab character behind it, here and in the
    // stored pattern.
    EXPECT_EQ(editor->toPlainText(), u"Standup"_s);
    EXPECT_EQ(world_.settingsStore->settings().calendars.ignoredTitlePatterns, QStringList{u"Standup"_s});
}

// Compares the whole settings after each click, so a box tied to the wrong flag, or one that
// changes something else besides, fails. The member pointer in each toggle lets one loop cover
// them all.
TEST_F(CalendarsPaneTest, EachIncludeToggleEditsItsOwnFlagOnly)
{
    open(CalendarAccess::granted);
    ASSERT_EQ(pane_->includeBoxes().size(), CalendarsPane::includeToggles().size());
    for (qsizetype i = 0; i < pane_->includeBoxes().size(); ++i) {
        const CalendarsPane::IncludeToggle& toggle = CalendarsPane::includeToggles()[i];
        SCOPED_TRACE(toggle.label.toStdString());
        QCheckBox* box = pane_->includeBoxes()[i];
        EXPECT_EQ(box->text(), toggle.label);
        // A copy taken anew in each round, because the clicks of earlier rounds have already
        // changed the store.
        const VantorySettings before = world_.settingsStore->settings();
        EXPECT_EQ(box->isChecked(), before.calendars.*(toggle.field));
        box->click();
        VantorySettings expected = before;
        expected.calendars.*(toggle.field) = !(before.calendars.*(toggle.field));
        EXPECT_EQ(world_.settingsStore->settings(), expected);
    }
    EXPECT_EQ(CalendarsPane::includeToggles().last().label,
              u"Show each meeting once when it appears in more than one calendar"_s);
}

TEST_F(CalendarsPaneTest, SourceAndLinkRowsEditTheDraftThroughTheWindow)
{
    VantorySettings initial;
    const CalendarLink team{Uuid::create(), u"Team rota"_s, std::nullopt};
    initial.calendars.addLink(team, u"#AF52DE"_s);
    open(CalendarAccess::granted, initial);
    // The order here gives the row numbers used below: Personal is row 0 and Work is row 1.
    provider_->sources = {
        {u"Personal"_s,
         {calendar(u"home"_s, u"Home"_s, u"Personal"_s), calendar(u"family"_s, u"Family"_s, u"Personal"_s)}},
        {u"Work"_s, {calendar(u"work"_s, u"Work"_s, u"Work"_s)}},
    };
    answer(0, CalendarAccess::granted);
    ASSERT_TRUE(test::waitFor([&] { return !controller().isLoadingCalendars(); }));
    ASSERT_EQ(pane_->sourceRows().size(), 2);

    // Switching a whole source off keeps the other source's calendars selected.
    pane_->sourceRows()[1]->headerCheckBox()->click();
    // The test stored no selection of its own, so the click has to write out what remains: of
    // home, family and work, the first two.
    EXPECT_EQ(world_.settingsStore->settings().calendars.selectedCalendarIDs, (QSet<QString>{u"home"_s, u"family"_s}));
    EXPECT_FALSE(pane_->sourceRows()[1]->headerCheckBox()->isChecked());

    ASSERT_TRUE(pane_->calendarLinkRows());
    ASSERT_EQ(pane_->calendarLinkRows()->rows().size(), 1);
    pane_->calendarLinkRows()->addButton()->click();
    EXPECT_TRUE(controller().isAddingCalendarLink());
}

TEST_F(CalendarsPaneTest, ScreenshotAtScale)
{
    VantorySettings initial;
    initial.calendars.ignoredTitlePatterns = {u"^Focus time$"_s, u"Lunch"_s};
    initial.dismissedMeetingIDs = {u"a"_s};
    initial.calendars.addLink({Uuid::create(), u"Team rota"_s, std::nullopt}, u"#AF52DE"_s);
    // Leaves out family, so Personal is partly selected in the picture while the other source is
    // selected in full.
    initial.calendars.selectedCalendarIDs = {u"home"_s, u"work"_s};
    open(CalendarAccess::granted, initial);
    provider_->sources = {
        {u"Personal"_s,
         {calendar(u"home"_s, u"Home"_s, u"Personal"_s), calendar(u"family"_s, u"Family"_s, u"Personal"_s)}},
        {u"work@example.com"_s, {calendar(u"work"_s, u"Work"_s, u"work@example.com"_s)}},
    };
    answer(0, CalendarAccess::granted);
    ASSERT_TRUE(test::waitFor([&] { return !controller().isLoadingCalendars(); }));
    controller().setDisclosed(PreferencesDisclosure::hiddenMeetings, true);
    QCoreApplication::processEvents();
    // Keeps runs at different scales from overwriting each other's pictures. Any ratio above 1
    // gets the ending, 1.5 as well as 2.
    const QString scale = view_->devicePixelRatioF() > 1 ? u"@2x"_s : QString();
    test::saveScreenshot(view_->grab().toImage(), u"CalendarsPane-InWindow"_s + scale);
    // Grabbing the pane itself also draws what lies outside the window's visible part.
    test::saveScreenshot(pane_->grab().toImage(), u"CalendarsPane-Whole"_s + scale);
}

} // namespace
} // namespace vantory
