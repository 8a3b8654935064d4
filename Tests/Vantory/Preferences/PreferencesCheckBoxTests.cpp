/*
 * Opens a preferences window on a settings file and checks that its check boxes and that file
 * agree in both directions. The table from boxes() pairs each box with a reader of the setting
 * behind it, and the tests walk that table: one toggles the boxes and reads the file after each
 * change, another fills them from settings and expects no save. A third has the login item refuse
 * a change. Each test calls open() first, since the boxes are looked up in the window it makes.
 */
#include "PreferencesTestSupport.h"

#include "LauncherCore/Calendars/CalendarAccessController.h"
#include "LauncherCore/Calendars/CalendarAccessEnvironment.h"
#include "LauncherCore/Calendars/CalendarProviding.h"
#include "SettingsCore/Preferences/AutostartEntry.h"
#include "TestSupport/TemporaryHome.h"
#include "Vantory/Preferences/CalendarsPane.h"
#include "Vantory/Preferences/DesktopPreferencesHooks.h"
#include "Vantory/Preferences/GeneralPane.h"
#include "Vantory/Preferences/JoiningPane.h"
#include "Vantory/Preferences/MeetingsPane.h"
#include "Vantory/Preferences/PreferencesView.h"
#include "Vantory/Preferences/RemindersSection.h"
#include "Vantory/Settings/CalendarLinkRow.h"
#include "Vantory/Settings/CalendarLinkRows.h"
#include "Vantory/Settings/CalendarSourceRows.h"
#include "Vantory/Settings/CalendarToggleRow.h"
#include "Vantory/Shared/ToggleWays.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <functional>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// The Personal source's box stands for home and family together. Readers pass the whole set
// because isCalendarEnabled takes the known calendars as well as the one asked about.
const QSet<QString> allCalendars{u"home"_s, u"family"_s, u"work"_s};
// Created once for the whole run, so the link put in the settings and the one the table's reader
// asks about have the same ID.
const CalendarLink team{Uuid::create(), u"Team rota"_s, std::nullopt};

class PreferencesCheckBoxTest : public ::testing::Test {
protected:
    // Stores the settings, shows the window on them and returns once its calendar rows are there.
    // The hooks decide what Open at login really does: the desktop's own, or a test's replacement.
    void open(const VantorySettings& stored, PreferencesController::SystemHooks hooks)
    {
        // The store comes first, so that the services taken next refer to the one holding these
        // settings.
        world_.openStore(stored);
        PreferencesController::Services services = world_.services();
        services.calendarProvider = std::make_shared<test::TwoSources>();
        services.calendarAccess = &access_;
        services.hooks = std::move(hooks);
        view_ = std::make_unique<PreferencesView>(services, PreferencesSection::meetings, false);
        view_->resize(760, 560);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        // The sources are not there as soon as the window is, so this waits for both rows: the
        // table takes its Personal and Family boxes from the first of them by index.
        ASSERT_TRUE(test::waitFor([&] { return calendars()->sourceRows().size() == 2; }));
        ASSERT_TRUE(calendars()->calendarLinkRows());
        // One row for each stored link. The table takes the first link row by index, so a test
        // that uses it must store at least one link.
        ASSERT_EQ(calendars()->calendarLinkRows()->rows().size(), stored.calendars.calendarLinks.size());
    }

    template <typename Pane> Pane* pane(PreferencesSection section) const
    {
        // Gives null when the section's pane is not of the type asked for.
        return qobject_cast<Pane*>(view_->pane(section));
    }
    CalendarsPane* calendars() const { return pane<CalendarsPane>(PreferencesSection::calendars); }

    // The settings as the file holds them now, read afresh.
    std::optional<VantorySettings> savedSettings() const
    {
        // No bytes means nothing was saved, which must not pass for saved defaults.
        if (world_.settingsBytes().isEmpty())
            return std::nullopt;
        // A second store on the same path shows what reached the file, not what the window's own
        // store holds in memory.
        KeyValueStore file(world_.settingsPath);
        const SettingsStore store(file);
        // After a failed read the store has default settings in place of the real ones; comparing
        // those would hide the failure.
        if (store.loadFailedToDecode())
            return std::nullopt;
        return store.settings();
    }

    // Every box of the window that saves, with where it is saved.
    struct Box {
        QString name;
        PreferencesSection section;
        // Looks the box up when it is called, so the table can be built without a window and does
        // not hold on to widgets.
        std::function<QCheckBox*(const PreferencesCheckBoxTest&)> find;
        // Reads the setting out of whichever settings it is given: the file's, or those a test has
        // made.
        std::function<bool(const VantorySettings&)> saved;
    };
    static QList<Box> boxes()
    {
        using S = PreferencesSection;
        using T = PreferencesCheckBoxTest;
        QList<Box> boxes{
            {u"Show weekday"_s, S::meetings, [](const T& t) { return t.pane<MeetingsPane>(S::meetings)->weekdayBox(); },
             [](const VantorySettings& s) { return s.menuBar.showsWeekdayInIcon; }},
            {u"Join button"_s, S::meetings,
             [](const T& t) { return t.pane<MeetingsPane>(S::meetings)->joinButtonBox(); },
             [](const VantorySettings& s) { return s.menuBar.showJoinButton; }},
            {u"Show next meeting"_s, S::meetings,
             [](const T& t) { return t.pane<MeetingsPane>(S::meetings)->showNextMeetingBox(); },
             [](const VantorySettings& s) { return s.general.showCountdownInMenuBar; }},
            {u"Hide meeting titles"_s, S::meetings,
             [](const T& t) { return t.pane<MeetingsPane>(S::meetings)->reminders()->redactTitlesBox(); },
             [](const VantorySettings& s) { return s.notifications.redactTitles; }},
            {u"Personal (source)"_s, S::calendars,
             [](const T& t) { return t.calendars()->sourceRows()[0]->headerCheckBox(); },
             [](const VantorySettings& s) {
                 // The source counts as on only when both its calendars are. With home on and
                 // family off this is false, as the unticked box shows.
                 return s.calendars.isCalendarEnabled(u"home"_s, allCalendars)
                        && s.calendars.isCalendarEnabled(u"family"_s, allCalendars);
             }},
            {u"Family"_s, S::calendars,
             [](const T& t) { return t.calendars()->sourceRows()[0]->rows()[1]->checkBox(); },
             [](const VantorySettings& s) { return s.calendars.isCalendarEnabled(u"family"_s, allCalendars); }},
            {u"Team rota (link)"_s, S::calendars,
             [](const T& t) { return t.calendars()->calendarLinkRows()->rows()[0]->checkBox(); },
             [](const VantorySettings& s) { return s.calendars.isCalendarLinkEnabled(team.calendarID()); }},
            {u"Join automatically"_s, S::joining,
             [](const T& t) { return t.pane<JoiningPane>(S::joining)->autoJoinToggle(); },
             [](const VantorySettings& s) { return s.notifications.autoJoinAtStart; }},
            {u"Open at login"_s, S::general,
             [](const T& t) { return t.pane<GeneralPane>(S::general)->openAtLoginToggle(); },
             [](const VantorySettings& s) {
                 // The login item itself follows the box as the settings do.
                 EXPECT_EQ(QFile::exists(AutostartEntry::filePath()), s.general.launchAtLogin);
                 return s.general.launchAtLogin;
             }},
            {u"24-hour time"_s, S::general,
             [](const T& t) { return t.pane<GeneralPane>(S::general)->use24HourToggle(); },
             [](const VantorySettings& s) { return s.general.use24HourClock; }},
        };
        // The boxes and their descriptions are paired by position, so includeBoxes() has to keep
        // the order of includeToggles(). The index and the member pointer are copied into the
        // functions, which outlive this loop.
        for (qsizetype i = 0; i < CalendarsPane::includeToggles().size(); ++i) {
            const CalendarsPane::IncludeToggle& include = CalendarsPane::includeToggles()[i];
            boxes.append({include.label, S::calendars, [i](const T& t) { return t.calendars()->includeBoxes()[i]; },
                          [field = include.field](const VantorySettings& s) { return s.calendars.*field; }});
        }
        return boxes;
    }

    // Settings that differ from the defaults in every box, with a source partly on, whose box is
    // shown unticked.
    static VantorySettings everyBoxTurned()
    {
        // launchAtLogin is not turned here: its reader in boxes() also expects the autostart file
        // to agree, and changing the settings alone creates no such file.
        VantorySettings s;
        s.menuBar.showsWeekdayInIcon = !s.menuBar.showsWeekdayInIcon;
        s.menuBar.showJoinButton = !s.menuBar.showJoinButton;
        // Set on, not flipped: with it off the join button's box is greyed out.
        s.general.showCountdownInMenuBar = true;
        s.notifications.redactTitles = !s.notifications.redactTitles;
        s.notifications.autoJoinAtStart = !s.notifications.autoJoinAtStart;
        s.general.use24HourClock = !s.general.use24HourClock;
        for (const CalendarsPane::IncludeToggle& include : CalendarsPane::includeToggles())
            s.calendars.*(include.field) = !(s.calendars.*(include.field));
        s.calendars.addLink(team, u"#AF52DE"_s);
        // The link stays in the list but is off, so its row is there with an unticked box.
        s.calendars.setCalendarLink(team.calendarID(), false);
        // Family is left out, which makes the Personal source partly on: its own box and Family's
        // are both expected unticked.
        s.calendars.selectedCalendarIDs = {u"home"_s, u"work"_s};
        return s;
    }

    // Changes the box in `way` and back, reading the file after each change.
    void toggleThereAndBack(const Box& each, test::ToggleWay way)
    {
        SCOPED_TRACE(each.name.toStdString() + " by " + test::nameOf(way));
        // Brings the box's pane to the front before the box is used.
        view_->controller().setSelectedSection(each.section);
        QCheckBox* box = each.find(*this);
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->isEnabled());
        // The first turn changes the setting and the second restores it, so the next way of
        // toggling starts from the same state. A box stored as true goes to false, then back to
        // true.
        for (int turn = 0; turn < 2; ++turn) {
            // Read again in each turn, so the second starts from what the first really saved.
            const std::optional<VantorySettings> before = savedSettings();
            ASSERT_TRUE(before) << "the settings file cannot be read";
            const bool was = each.saved(*before);
            ASSERT_EQ(box->isChecked(), was) << "the box does not show the settings";
            ASSERT_TRUE(test::toggleAs(box, way));
            EXPECT_EQ(box->isChecked(), !was);
            // Read straight after the toggle, with no wait: the save has to be finished by the
            // time the toggle returns.
            const std::optional<VantorySettings> after = savedSettings();
            ASSERT_TRUE(after) << "the settings file cannot be read";
            EXPECT_EQ(each.saved(*after), !was) << "not saved";
        }
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // window goes while the access controller it points to and the world it was opened on still
    // exist, and the temporary home goes last.
    test::TemporaryHome home_;
    test::PreferencesWorld world_;
    CalendarAccessController access_{std::make_shared<test::GrantedAccess>()};
    std::unique_ptr<PreferencesView> view_;
};

// Each box, changed each way and back, is saved at once, and shows what was saved: also through
// the accessibility action, which toggles the box without a click.
TEST_F(PreferencesCheckBoxTest, EveryBoxSavesWhicheverWayItIsChanged)
{
    VantorySettings stored;
    stored.general.showCountdownInMenuBar = true; // else the join button's box is greyed out
    stored.calendars.addLink(team, u"#AF52DE"_s);
    // With every calendar on, the Personal box starts ticked; unticking it must turn off both home
    // and family, and ticking it must bring both back.
    stored.calendars.selectedCalendarIDs = allCalendars;
    open(stored, desktopPreferencesHooks());

    // Each pass leaves its box as it found it, so one box's changes do not disturb the next.
    for (const Box& each : boxes())
        for (const test::ToggleWay way : test::everyToggleWay)
            toggleThereAndBack(each, way);
}

// A refused change of the login item puts the box back and saves nothing, whichever way it came.
TEST_F(PreferencesCheckBoxTest, ARefusedLoginItemChangeSnapsBackWhicheverWayItCame)
{
    PreferencesController::SystemHooks hooks;
    // Reported as off, in line with the stored settings, so opening the window has no difference
    // to save.
    hooks.readLaunchAtLoginStatus = [] { return LaunchAtLoginStatus::disabled; };
    hooks.performLaunchAtLogin = [](LaunchAtLoginAction) -> std::variant<LaunchAtLoginStatus, QString> {
        // A text in place of a status is how the hook reports a failure; it ends up in the message
        // checked below.
        return u"Permission denied"_s;
    };
    VantorySettings stored;
    stored.calendars.addLink(team, u"#AF52DE"_s);
    open(stored, hooks);
    view_->controller().setSelectedSection(PreferencesSection::general);
    QCheckBox* box = pane<GeneralPane>(PreferencesSection::general)->openAtLoginToggle();
    // Taken after the window has opened, so the comparison covers the toggles alone.
    const QByteArray before = world_.settingsBytes();
    // Two empty reads would be equal too, and would prove nothing about a refused change.
    ASSERT_FALSE(before.isEmpty());
    for (const test::ToggleWay way : test::everyToggleWay) {
        SCOPED_TRACE(test::nameOf(way));
        ASSERT_TRUE(test::toggleAs(box, way));
        // The box must already be unticked again here, which also lets the next way start from the
        // same state.
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(pane<GeneralPane>(PreferencesSection::general)->loginError()->text(),
                  u"Couldn't change Open at login: Permission denied"_s);
        EXPECT_EQ(world_.settingsBytes(), before);
    }
    EXPECT_EQ(world_.settingsChangedCalls, 0);
}

// The boxes are filled from the settings when the window opens and whenever another writer saves:
// that saves nothing, also where the box cannot show the settings exactly (a source partly on).
TEST_F(PreferencesCheckBoxTest, FillingTheBoxesFromTheSettingsSavesNothing)
{
    const VantorySettings turned = everyBoxTurned();
    open(turned, desktopPreferencesHooks());
    // Visits each pane and lets its pending events run, so that a save set off by showing or
    // filling it would have happened before the checks.
    for (const PreferencesSection section : EnumCases<PreferencesSection>::values) {
        view_->controller().setSelectedSection(section);
        QCoreApplication::processEvents();
    }
    for (const Box& each : boxes()) {
        SCOPED_TRACE(each.name.toStdString());
        EXPECT_EQ(each.find(*this)->isChecked(), each.saved(turned));
    }
    // Compares the whole record, so a change to a setting without a box would show up as well.
    EXPECT_EQ(savedSettings(), turned);
    EXPECT_EQ(world_.settingsChangedCalls, 0);

    // Another writer turns them back, the other calendar of the source left on.
    VantorySettings back;
    back.calendars.addLink(team, u"#AF52DE"_s);
    // The source stays partly on the other way round: Family's box is now expected ticked, while
    // Personal's stays unticked because home is off.
    back.calendars.selectedCalendarIDs = {u"family"_s};
    // Saved through the store and not through the window's controller, which makes it another
    // writer's change.
    ASSERT_EQ(world_.settingsStore->save(back), std::nullopt);
    // The draft has to follow within the save itself, as no events are processed in between.
    ASSERT_EQ(view_->controller().draft(), back);
    for (const Box& each : boxes()) {
        SCOPED_TRACE(each.name.toStdString());
        EXPECT_EQ(each.find(*this)->isChecked(), each.saved(back));
    }
    EXPECT_EQ(savedSettings(), back);
    // Still zero after the other writer's save: the count rises for the window's own saves, and
    // filling the boxes again must not cause one.
    EXPECT_EQ(world_.settingsChangedCalls, 0);
}

} // namespace
} // namespace vantory
