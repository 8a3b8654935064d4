/*
 * Tests the meeting list as a whole, in its popover and window forms: header menus, footer,
 * loading and empty states, the calendar access hint and the minute tick. The fixture builds a
 * view with Berlin settings whose actions and hooks append to calls, and the tests drive it
 * through setSettings(), setCalendarAccess() and setLoadState(), often repeatedly on one living
 * view. The clock and the service ranking are fixture members read through hooks, so a test can
 * change them after the view exists. Some tests also save pictures.
 */
#include "TimelineFixtures.h"

#include "TestSupport/Screenshots.h"
#include "Vantory/Components/SymbolButton.h"
#include "Vantory/MenuBar/CalendarAccessHintRow.h"
#include "Vantory/MenuBar/EmptyStateView.h"
#include "Vantory/MenuBar/MeetingListFooter.h"
#include "Vantory/MenuBar/MeetingListHeader.h"
#include "Vantory/MenuBar/MeetingListView.h"
#include "Vantory/MenuBar/MeetingTimelineView.h"
#include "Vantory/MenuBar/NewMeetingButton.h"
#include "Vantory/Shell/ReadableColor.h"
#include "Vantory/Shell/SchemePalette.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace vantory::test;
using Kind = MeetingListEmptyState::Kind;

const Instant morning = berlinTime(0, 9, 40);

// A separator with a text is a section heading and is written in brackets; one without a text
// becomes "--".
QStringList texts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions())
        out << (action->isSeparator() ? (action->text().isEmpty() ? u"--"_s : u"["_s + action->text() + u"]"_s)
                                      : action->text());
    return out;
}

// Zone, clock format and day range are fixed because the expected texts contain them, for example
// "Updated 09:41" and "the next 7 days".
VantorySettings berlinSettings()
{
    VantorySettings settings;
    settings.general.timeZoneMode = TimeZoneMode::manual;
    settings.general.manualTimeZoneIdentifier = u"Europe/Berlin"_s;
    settings.general.use24HourClock = true;
    settings.general.daysAhead = 7;
    return settings;
}

class MeetingListViewTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The view is returned unshown and without a load state. Visibility and the first entry
    // "shown" in calls start with the test's own show().
    std::unique_ptr<MeetingListView> makeView(bool windowed = false, const PanelStyle& style = lightStyle())
    {
        MeetingListActions actions;
        actions.onRefresh = [this] { calls << u"refresh"_s; };
        actions.onSettings = [this] { calls << u"settings"_s; };
        actions.onAddCalendarLink = [this] { calls << u"add link"_s; };
        actions.onAbout = [this] { calls << u"about"_s; };
        actions.onQuit = [this] { calls << u"quit"_s; };
        actions.onOpenBookmark = [this](const MeetingBookmark& b) { calls << u"bookmark "_s + b.id; };
        actions.onCreateMeeting = [this](CreateMeetingService s) { calls << u"create "_s + rawValue(s); };
        MeetingListView::Hooks hooks;
        // Reads the member at each call, so moving now forward moves the view's time too.
        hooks.clock = [this] { return now; };
        hooks.onShown = [this] { calls << u"shown"_s; };
        hooks.onRequestCalendarAccess = [this] { calls << u"request access"_s; };
        hooks.onDismissCalendarAccessHint = [this] { calls << u"dismiss hint"_s; };
        hooks.rankedServices = [this](QStringView custom) {
            // QStringView does not own its text, so a copy is kept for the later check.
            customURLAsked = custom.toString();
            return ranking;
        };
        auto view = std::make_unique<MeetingListView>(style, actions, hooks, windowed);
        view->setSettings(berlinSettings());
        return view;
    }

    Instant now = morning;
    QStringList calls;
    QList<CreateMeetingService> ranking{CreateMeetingService::meet, CreateMeetingService::teams,
                                        CreateMeetingService::zoom};
    QString customURLAsked;
};

TEST_F(MeetingListViewTest, PopoverAndWindowSizes)
{
    auto popover = makeView(false);
    // Equal minimum and maximum fix the popover's size; the window has a lower bound and is free
    // to grow.
    EXPECT_EQ(popover->minimumSize(), QSize(380, 520));
    EXPECT_EQ(popover->maximumSize(), QSize(380, 520));
    auto window = makeView(true);
    EXPECT_EQ(window->minimumSize(), QSize(380, 460));
    EXPECT_EQ(window->sizeHint(), QSize(460, 640));
    EXPECT_GT(window->maximumWidth(), 10'000);
}

TEST_F(MeetingListViewTest, HeaderMenus)
{
    auto view = makeView();
    view->show();
    // Without bookmarks there is nothing to list, so the button stays hidden; the settings at the
    // end of the test bring that state back.
    EXPECT_FALSE(view->header()->bookmarksButton()->isVisible());

    VantorySettings settings = berlinSettings();
    // Three kinds of entry: a plain name, an empty name, and one whose "&" a Qt menu would take as
    // a mnemonic mark unless doubled.
    settings.bookmarks = {{u"b1"_s, u"Team room"_s, u"https://meet.google.com/aaa-bbbb-ccc"_s},
                          {u"b2"_s, {}, u"https://zoom.us/j/42"_s},
                          {u"b3"_s, u"R&D <lab>"_s, u"https://x.example"_s}};
    settings.meetingApps.customCreateMeetingURL = u"https://rooms.example/new"_s;
    view->setSettings(settings);
    SymbolButton* bookmarks = view->header()->bookmarksButton();
    EXPECT_TRUE(bookmarks->isVisible());
    EXPECT_EQ(bookmarks->accessibleName(), u"Bookmarks"_s);
    EXPECT_EQ(bookmarks->toolTip(), u"Bookmarks"_s);
    QMenu* menu = view->header()->bookmarksMenu();
    // Stored order; the address for an empty name; "&" shows as itself.
    EXPECT_EQ(texts(menu), (QStringList{u"Team room"_s, u"https://zoom.us/j/42"_s, u"R&&D <lab>"_s}));
    // The bookmark with no name sits second, and triggering it still passes its own id, b2.
    menu->actions()[1]->trigger();
    EXPECT_EQ(calls.last(), u"bookmark b2"_s);

    // Changed after the settings were applied: the new ranking has to be in the menu by the time
    // newMeetingMenu() returns it.
    ranking = {CreateMeetingService::teams, CreateMeetingService::meet, CreateMeetingService::custom};
    QMenu* services = view->header()->newMeetingMenu();
    EXPECT_EQ(texts(services),
              (QStringList{u"[Start a meeting with]"_s, u"Microsoft Teams"_s, u"Google Meet"_s, u"Custom URL"_s}));
    EXPECT_EQ(customURLAsked, u"https://rooms.example/new"_s);
    services->actions().last()->trigger();
    EXPECT_EQ(calls.last(), u"create custom"_s);
    EXPECT_EQ(view->header()->newMeetingButton()->accessibleName(), u"Create a new meeting"_s);

    view->setSettings(berlinSettings());
    EXPECT_FALSE(bookmarks->isVisible());
}

// The pill's green keeps its hue and reads at 4.5:1 on its tint at rest, hovered and pressed, in
// both appearances: one colour for all three, so the title does not flicker as the tint deepens.
TEST_F(MeetingListViewTest, NewMeetingPillReadsInEveryState)
{
    for (const PanelStyle& style : {lightStyle(), darkStyle()}) {
        const NewMeetingButton pill(&style);
        const QColor header = style.color(style.theme.surface.background);
        const QColor green = style.color(style.theme.accent.newMeeting);
        for (const qreal tint : {1.0, 1.4, 1.8}) {
            // The tint is laid over the header's background first, since contrast has to be
            // measured against the colour that is really seen behind the title.
            const QColor behind =
                ReadableColor::over(style.color(style.theme.accent.newMeetingBackground, tint), header);
            // 4.5:1 is the contrast WCAG asks of normal-sized text at level AA.
            EXPECT_GE(ReadableColor::contrast(pill.foreground(), behind), 4.5) << style.isDark() << " " << tint;
        }
        // Qt gives hue as a fraction of the circle, so 0.01 is 3.6 degrees. Lightness is not
        // checked, which leaves it free to change for the contrast.
        EXPECT_NEAR(pill.foreground().hslHueF(), green.hslHueF(), 0.01) << style.isDark();
        EXPECT_NEAR(pill.foreground().hslSaturationF(), green.hslSaturationF(), 0.03) << style.isDark();
    }
}

// The heading, wider than a short entry below it, gets at least the room an entry of its own text
// gets, in the palettes of both schemes.
TEST_F(MeetingListViewTest, TheNewMeetingMenusHeadingShowsWhole)
{
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The application's palette and the view's style are separate, so both are switched to
        // dark.
        QApplication::setPalette(dark ? SchemePalette::make(light, Appearance::standardDark()) : light);
        auto view = makeView(false, dark ? darkStyle() : lightStyle());
        view->show();
        // "Zoom" is shorter than the heading, so the menu cannot get enough width from its only
        // entry.
        ranking = {CreateMeetingService::zoom};
        QMenu* menu = view->header()->newMeetingMenu();
        ASSERT_EQ(texts(menu), (QStringList{u"[Start a meeting with]"_s, u"Zoom"_s}));
        QAction* heading = menu->actions().first();
        // A second menu measures how wide Qt makes an ordinary entry with the same text.
        QMenu entry;
        QAction* sameText = entry.addAction(heading->text());
        EXPECT_GE(menu->actionGeometry(heading).width(), entry.actionGeometry(sameText).width());

        // popup() returns at once, unlike exec(), so the test can wait for the window and grab it.
        menu->popup(view->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        EXPECT_FALSE(
            saveScreenshot(menu->grab().toImage(), dark ? u"NewMeetingMenu-dark"_s : u"NewMeetingMenu"_s).isEmpty());
        menu->close();
    }
    QApplication::setPalette(light);
}

TEST_F(MeetingListViewTest, FooterAndTheLoadingFace)
{
    auto view = makeView();
    view->show();
    // No load state has been set yet, so the view is loading and the footer has no time to tell.
    EXPECT_TRUE(view->timeline()->isLoading());
    EXPECT_EQ(view->footer()->updatedText(), std::nullopt);
    EXPECT_EQ(texts(view->footer()->moreMenu()), (QStringList{u"About Vantory"_s, u"--"_s, u"Quit Vantory"_s}));

    // The snapshot is given both 09:40 and 09:41, and the footer has to show the later one.
    view->setLoadState(loaded(snapshotOf(busyMorning(), morning, berlinTime(0, 9, 41))));
    EXPECT_FALSE(view->timeline()->isLoading());
    EXPECT_EQ(view->footer()->updatedText(), u"Updated 09:41"_s);
    VantorySettings twelveHour = berlinSettings();
    twelveHour.general.use24HourClock = false;
    // Only the settings change here; the time already shown is formatted again without a new
    // snapshot.
    view->setSettings(twelveHour);
    EXPECT_EQ(view->footer()->updatedText()->replace(QChar(0x202F), u' '), u"Updated 9:41 AM"_s);

    QTest::mouseClick(view->footer()->refreshButton(), Qt::LeftButton);
    QTest::mouseClick(view->footer()->settingsButton(), Qt::LeftButton);
    view->footer()->moreMenu()->actions().first()->trigger();
    view->footer()->moreMenu()->actions().last()->trigger();
    // "shown" comes first, from show(); the actions follow in the order they were used.
    EXPECT_EQ(calls, (QStringList{u"shown"_s, u"refresh"_s, u"settings"_s, u"about"_s, u"quit"_s}));

    MeetingListView::Hooks hooks;
    MeetingListActions withUpdates;
    // An empty function is enough: setting the callback is what brings the entry into the menu, as
    // the list above without it shows.
    withUpdates.onCheckForUpdates = [] {};
    MeetingListView updatable(lightStyle(), withUpdates, hooks, false);
    EXPECT_EQ(texts(updatable.footer()->moreMenu()),
              (QStringList{u"About Vantory"_s, u"Check for Updates\u2026"_s, u"--"_s, u"Quit Vantory"_s}));
}

// "Updated" is when the calendars were last read, not when the snapshot was made: meetings in hand
// are made later than the read they follow, and before any read completed nothing was read.
TEST_F(MeetingListViewTest, TheFooterSaysWhenTheCalendarsWereLastRead)
{
    const struct {
        const char* name;
        std::optional<Instant> readAt;
        std::optional<QString> expected;
    } cases[] = {
        {"read before it was made", berlinTime(0, 9, 41), u"Updated 09:41"_s},
        {"nothing read yet", std::nullopt, std::nullopt},
    };
    auto view = makeView();
    view->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made with 09:44, which must appear in neither case: the first row replaces the read time
        // with 09:41 and the second clears it.
        MeetingSnapshot snapshot = snapshotOf(busyMorning(), morning, berlinTime(0, 9, 44));
        snapshot.calendarsReadAt = c.readAt;
        view->setLoadState(MeetingListLoadState::loaded(snapshot, true));
        EXPECT_FALSE(view->timeline()->isLoading());
        EXPECT_EQ(view->footer()->updatedText(), c.expected);
        if (!c.readAt) {
            EXPECT_FALSE(
                saveScreenshot(render(view->footer(), lightStyle(), 1), u"list-footer-nothing-read-yet"_s).isEmpty());
        }
    }
}

TEST_F(MeetingListViewTest, TheMinuteTickRunsOnlyWhileShown)
{
    auto view = makeView();
    // Given before show(): a loaded list alone must not start the tick.
    view->setLoadState(loaded(snapshotOf(busyMorning(), morning, morning)));
    EXPECT_FALSE(view->isTicking());
    view->show();
    EXPECT_TRUE(view->isTicking());
    EXPECT_EQ(calls, QStringList{u"shown"_s});
    now = morning.addSecs(60);
    // Called by hand instead of waiting a minute. The clock hook now returns 09:41, and the marker
    // must follow it.
    view->tick();
    QWidget* marker = view->timeline()->itemWidget(u"timeline-now-marker"_s);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->accessibleName(), u"NOW \u00B7 09:41"_s);
    view->hide();
    EXPECT_FALSE(view->isTicking());
}

TEST_F(MeetingListViewTest, EmptyStatesAndTheAccessHint)
{
    auto view = makeView();
    view->show();
    VantorySettings withLink = berlinSettings();
    // The literal is a well-formed UUID, so the parse result can be dereferenced.
    withLink.calendars.calendarLinks = {{*Uuid::parse(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"), u"Team"_s, {}}};
    MeetingSnapshot hidden = snapshotOf({}, morning, morning);
    hidden.hiddenCount = 2;

    // Without a calendar link the access decides first: only granted access gets as far as the
    // hidden count, where 2 gives allHidden and 0 gives noMeetings. With a link the count decides
    // for each access listed, and missing access shows up as a hint instead, except for
    // restricted, which has none.
    const struct {
        CalendarAccess access;
        bool withLink;
        qint64 hiddenCount;
        Kind kind;
        QStringList buttons;
        std::optional<CalendarAccessHint> hint;
    } cases[] = {
        {CalendarAccess::notDetermined,
         false,
         0,
         Kind::calendarNotGranted,
         {u"Allow Calendar Access"_s, u"Add a calendar link\u2026"_s},
         std::nullopt},
        {CalendarAccess::writeOnly,
         false,
         0,
         Kind::calendarNotGranted,
         {u"Allow Calendar Access"_s, u"Add a calendar link\u2026"_s},
         std::nullopt},
        {CalendarAccess::denied,
         false,
         0,
         Kind::calendarDenied,
         {u"Add a calendar link\u2026"_s, u"Refresh"_s},
         std::nullopt},
        {CalendarAccess::restricted,
         false,
         0,
         Kind::calendarRestricted,
         {u"Add a calendar link\u2026"_s, u"Refresh"_s},
         std::nullopt},
        {CalendarAccess::granted, false, 2, Kind::allHidden, {u"Settings"_s, u"Refresh"_s}, std::nullopt},
        {CalendarAccess::granted, false, 0, Kind::noMeetings, {u"Refresh"_s}, std::nullopt},
        // With a calendar link the links' meetings are listed; the hint offers the system calendar.
        {CalendarAccess::denied, true, 0, Kind::noMeetings, {u"Refresh"_s}, CalendarAccessHint::openSystemSettings},
        {CalendarAccess::notDetermined,
         true,
         2,
         Kind::allHidden,
         {u"Settings"_s, u"Refresh"_s},
         CalendarAccessHint::allowAccess},
        {CalendarAccess::restricted, true, 0, Kind::noMeetings, {u"Refresh"_s}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Packs the row into one number: the last two digits are 12 for a row with a link and two
        // hidden meetings, and the digits before them are the access value.
        SCOPED_TRACE(int(c.access) * 100 + c.withLink * 10 + int(c.hiddenCount));
        // One view serves all rows, so settings, access and load state are set again each time to
        // leave nothing from the row before.
        view->setSettings(c.withLink ? withLink : berlinSettings());
        view->setCalendarAccess(c.access);
        MeetingSnapshot snapshot = snapshotOf({}, morning, morning);
        snapshot.hiddenCount = c.hiddenCount;
        view->setLoadState(loaded(snapshot));
        EXPECT_EQ(view->emptyStateView()->state().kind(), c.kind);
        EXPECT_TRUE(view->emptyStateView()->isVisible());
        QStringList buttons;
        for (const QPushButton* button : view->emptyStateView()->buttons())
            buttons << button->text();
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(view->calendarAccessHint(), c.hint);
        // The row exists even without a hint; only its visibility changes.
        EXPECT_EQ(view->hintRow()->isVisible(), c.hint.has_value());
    }
    // The last row ended in noMeetings, and both settings used here look seven days ahead.
    EXPECT_EQ(view->emptyStateView()->message(), u"Nothing with a meeting link in the next 7 days."_s);

    // "Allow" asks; the cross hides the row for good and tells the creator.
    view->setSettings(withLink);
    view->setCalendarAccess(CalendarAccess::notDetermined);
    ASSERT_TRUE(view->hintRow()->offerButton());
    QTest::mouseClick(view->hintRow()->offerButton(), Qt::LeftButton);
    QTest::mouseClick(view->hintRow()->dismissButton(), Qt::LeftButton);
    EXPECT_EQ(calls.mid(1), (QStringList{u"request access"_s, u"dismiss hint"_s}));
    EXPECT_FALSE(view->hintRow()->isVisible());
    // Denied access with a link had a hint in the table above, so only the earlier dismissal can
    // keep the row hidden.
    view->setCalendarAccess(CalendarAccess::denied);
    EXPECT_FALSE(view->hintRow()->isVisible());

    // An empty-state button reaches its action.
    view->setSettings(berlinSettings());
    // Without a link, access not yet determined brings back the state whose first button is "Allow
    // Calendar Access".
    view->setCalendarAccess(CalendarAccess::notDetermined);
    QTest::mouseClick(view->emptyStateView()->buttons().constFirst(), Qt::LeftButton);
    EXPECT_EQ(calls.last(), u"request access"_s);
}

TEST_F(MeetingListViewTest, Screenshots)
{
    for (const auto& [name, style] :
         {std::pair{u"list-light"_s, lightStyle()}, std::pair{u"list-dark"_s, darkStyle()}}) {
        auto view = makeView(false, style);
        VantorySettings settings = berlinSettings();
        settings.bookmarks = {{u"b1"_s, u"Team room"_s, u"https://meet.google.com/aaa-bbbb-ccc"_s}};
        view->setSettings(settings);
        view->setCalendarAccess(CalendarAccess::granted);
        view->setLoadState(loaded(snapshotOf(busyMorning(), morning, morning)));
        view->show();
        // Waits 80 ms longer than the timeline's snap time, so that its movement is over when the
        // picture is taken.
        QTest::qWait(MeetingTimelineView::snapMSecs + 80);
        for (const qreal scale : {1.0, 2.0})
            EXPECT_FALSE(saveScreenshot(render(view.get(), style, scale), name + u"@%1x"_s.arg(scale)).isEmpty());
    }

    VantorySettings withLink = berlinSettings();
    withLink.calendars.calendarLinks = {{*Uuid::parse(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"), u"Team"_s, {}}};
    const struct {
        const char* name;
        CalendarAccess access;
        bool withLink;
        qint64 hidden;
    } states[] = {
        {"empty-access-needed", CalendarAccess::notDetermined, false, 0},
        {"empty-access-off", CalendarAccess::denied, false, 0},
        {"empty-access-restricted", CalendarAccess::restricted, false, 0},
        {"empty-all-hidden", CalendarAccess::granted, false, 3},
        {"empty-no-meetings", CalendarAccess::granted, false, 0},
        {"empty-with-access-hint", CalendarAccess::notDetermined, true, 0},
    };
    // Six states in two styles give twelve pictures; the light ones have no suffix, as in
    // empty-no-meetings and empty-no-meetings-dark.
    for (const auto& [style, suffix] : {std::pair{lightStyle(), u""_s}, std::pair{darkStyle(), u"-dark"_s}}) {
        for (const auto& s : states) {
            auto view = makeView(false, style);
            view->setSettings(s.withLink ? withLink : berlinSettings());
            view->setCalendarAccess(s.access);
            MeetingSnapshot snapshot = snapshotOf({}, morning, morning);
            snapshot.hiddenCount = s.hidden;
            view->setLoadState(loaded(snapshot));
            view->show();
            EXPECT_FALSE(saveScreenshot(render(view.get(), style, 1), QString::fromUtf8(s.name) + suffix).isEmpty());
        }
    }
    // Without a load state the view stays in its loading face.
    auto loading = makeView();
    loading->show();
    EXPECT_FALSE(saveScreenshot(render(loading.get(), lightStyle(), 1), u"list-loading"_s).isEmpty());
}

} // namespace
} // namespace vantory
