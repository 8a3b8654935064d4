/*
 * Drives the general pane through its widgets, on a PreferencesController whose login-item hooks
 * come from the test: the desktop ones, fakes or none. A test that needs stored settings writes
 * them with openStore() before it makes the controller and the pane. Changes are then checked in
 * the controller's draft, in the widgets, or through a new SettingsStore on the same defaults,
 * which shows that they were saved. The palette test changes state of the whole application and
 * restores it at its end.
 */
#include "PreferencesTestSupport.h"

#include "SettingsCore/Preferences/AutostartEntry.h"
#include "SettingsCore/Preferences/TimeZoneLabels.h"
#include "SharedCore/SystemTimeZone.h"
#include "TestSupport/Screenshots.h"
#include "TestSupport/TemporaryHome.h"
#include "Vantory/Components/ConfirmationChecks.h"
#include "Vantory/Preferences/DesktopPreferencesHooks.h"
#include "Vantory/Preferences/GeneralPane.h"
#include "Vantory/Preferences/PreferencesView.h"
#include "Vantory/Preferences/TimeZoneListModel.h"
#include "Vantory/Preferences/TimeZoneSelector.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

class GeneralPaneTest : public ::testing::Test {
protected:
    // The tests declare the returned controller before the pane built on it, so the pane is
    // destroyed first. Passing {} leaves the hooks default-constructed.
    std::unique_ptr<PreferencesController> makeController(PreferencesController::SystemHooks hooks)
    {
        PreferencesController::Services services = world_.services();
        services.hooks = std::move(hooks);
        return std::make_unique<PreferencesController>(services, PreferencesSection::general, false);
    }

    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand. findText() gives -1 for a text that is not there, and the
    // assert stops on it.
    static void choose(QComboBox* box, const QString& text)
    {
        const int row = box->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        box->setCurrentIndex(row);
        Q_EMIT box->activated(row);
    }

    // Compares the exact label and gives null if no button has it. The callers click the result
    // directly, so a label changed in the dialog must be changed in the tests too.
    static QPushButton* button(QMessageBox* dialog, const QString& text)
    {
        for (QAbstractButton* each : dialog->buttons())
            if (each->text() == text)
                return qobject_cast<QPushButton*>(each);
        return nullptr;
    }

    test::PreferencesWorld world_;
};

TEST_F(GeneralPaneTest, OpenAtLoginWritesAndRemovesTheAutostartEntry)
{
    // Declared first, so it is in place before the desktop hooks touch the autostart entry and
    // goes away after the pane and the controller.
    test::TemporaryHome home;
    auto controller = makeController(desktopPreferencesHooks());
    GeneralPane pane(*controller);
    // Called by hand, because the pane stands alone here without a preferences window around it.
    controller->windowAppeared();
    EXPECT_FALSE(pane.openAtLoginToggle()->isChecked());
    EXPECT_FALSE(QFile::exists(AutostartEntry::filePath()));

    pane.openAtLoginToggle()->click();
    EXPECT_TRUE(pane.openAtLoginToggle()->isChecked());
    EXPECT_TRUE(QFile::exists(AutostartEntry::filePath()));
    EXPECT_EQ(controller->launchAtLoginStatus(), LaunchAtLoginStatus::enabled);
    // The draft mirrors the item, and is saved.
    EXPECT_TRUE(SettingsStore(*world_.defaults).settings().general.launchAtLogin);
    // isHidden() looks at the widget's own state. The pane is not shown in this test, so
    // isVisible() would be false for its children in either case.
    EXPECT_TRUE(pane.loginExplanation()->isHidden());
    EXPECT_TRUE(pane.loginError()->isHidden());

    pane.openAtLoginToggle()->click();
    EXPECT_FALSE(pane.openAtLoginToggle()->isChecked());
    EXPECT_FALSE(QFile::exists(AutostartEntry::filePath()));
    EXPECT_FALSE(SettingsStore(*world_.defaults).settings().general.launchAtLogin);
}

// The click itself checks the box. As the status stays disabled, finding it unchecked afterwards
// shows that the pane follows the status and not the click.
TEST_F(GeneralPaneTest, ARefusedChangeSnapsBackAndShowsItsReason)
{
    PreferencesController::SystemHooks hooks;
    hooks.readLaunchAtLoginStatus = [] { return LaunchAtLoginStatus::disabled; };
    // The QString side of the variant carries the reason for a refusal, which the pane puts after
    // its own words, "Couldn't change Open at login: ".
    hooks.performLaunchAtLogin = [](LaunchAtLoginAction) -> std::variant<LaunchAtLoginStatus, QString> {
        return u"Permission denied"_s;
    };
    auto controller = makeController(hooks);
    GeneralPane pane(*controller);
    controller->windowAppeared();
    pane.openAtLoginToggle()->click();
    EXPECT_FALSE(pane.openAtLoginToggle()->isChecked());
    EXPECT_FALSE(pane.loginError()->isHidden());
    EXPECT_EQ(pane.loginError()->text(), u"Couldn't change Open at login: Permission denied"_s);
}

TEST_F(GeneralPaneTest, TheZoneListFollowsTheModeAndTheFooterNamesTheZone)
{
    VantorySettings stored;
    stored.general.manualTimeZoneIdentifier = u"Mars/Olympus_Mons"_s;
    world_.openStore(stored);
    auto controller = makeController({});
    GeneralPane pane(*controller);
    pane.show();
    // Built from the zone of the machine the test runs on, so the test does not depend on where
    // that is.
    const QString systemFooter =
        TimeZoneLabels::footer(QString::fromUtf8(currentSystemTimeZone().id()), Instant::now());
    EXPECT_TRUE(pane.timeZoneSelector()->isHidden());
    EXPECT_EQ(pane.timeFooter()->text(), systemFooter);

    choose(pane.timeZoneModePicker(), u"Choose…"_s);
    EXPECT_EQ(controller->draft().general.timeZoneMode, TimeZoneMode::manual);
    EXPECT_FALSE(pane.timeZoneSelector()->isHidden());
    // A stored identifier of no zone: the footer names the system's zone, no row is marked.
    EXPECT_EQ(pane.timeFooter()->text(), systemFooter);

    TimeZoneSelector* selector = pane.timeZoneSelector();
    // The search must ignore outer spaces and case, so this comes down to the one row for
    // Europe/Berlin.
    QTest::keyClicks(selector->searchField(), u"  BERLIN  "_s);
    ASSERT_EQ(selector->model()->rowCount(), 1);
    const QModelIndex berlin = selector->model()->index(0);
    // The check ends at "GMT+" because the offset changes over the year: Berlin is at +1 in winter
    // and +2 in summer.
    EXPECT_TRUE(berlin.data(Qt::DisplayRole).toString().startsWith(u"Europe/Berlin (GMT+"_s));
    // Sending the signal directly chooses the row without needing its place on the screen.
    Q_EMIT selector->list()->clicked(berlin);
    EXPECT_EQ(controller->draft().general.manualTimeZoneIdentifier, u"Europe/Berlin"_s);
    EXPECT_TRUE(pane.timeFooter()->text().startsWith(u"Times shown in Berlin (GMT+"_s));
    // The chosen row is marked by its background. The index is the one taken before the click, so
    // this relies on the choice leaving the filtered rows in place.
    EXPECT_TRUE(berlin.data(Qt::BackgroundRole).isValid());

    // A space does not match the underscore in America/New_York, so this text serves as a search
    // without results.
    selector->searchField()->setText(u"new york"_s);
    EXPECT_EQ(selector->model()->rowCount(), 0);
    EXPECT_FALSE(selector->emptyLabel()->isHidden());
    EXPECT_EQ(selector->emptyLabel()->text(), u"No matching time zones"_s);

    // Automatic hides the list and keeps the choice.
    choose(pane.timeZoneModePicker(), u"Automatic"_s);
    EXPECT_TRUE(pane.timeZoneSelector()->isHidden());
    EXPECT_EQ(controller->draft().general.manualTimeZoneIdentifier, u"Europe/Berlin"_s);
    // The search text stays while the window lives.
    EXPECT_EQ(selector->searchField()->text(), u"new york"_s);

    pane.use24HourToggle()->click();
    EXPECT_TRUE(SettingsStore(*world_.defaults).settings().general.use24HourClock);
}

// The zone names, their marks and the list's scroll bar are drawn in the palette of the moment: a
// switch of scheme while the list is open reaches them, both ways.
TEST_F(GeneralPaneTest, TheZoneListFollowsASwitchOfPalette)
{
    VantorySettings stored;
    // Stored before the pane is built, so the zone list is open from the start in both rounds.
    stored.general.timeZoneMode = TimeZoneMode::manual;
    stored.general.manualTimeZoneIdentifier = u"Africa/Accra"_s;
    world_.openStore(stored);
    auto controller = makeController({});
    const QPalette light = QApplication::palette();
    // Starts as a copy, so the roles not listed below keep their light values.
    QPalette dark = light;
    for (const auto& [role, color] : {std::pair{QPalette::Window, QColor(49, 54, 59)},
                                      {QPalette::WindowText, QColor(239, 240, 241)},
                                      {QPalette::Base, QColor(35, 38, 41)},
                                      {QPalette::Text, QColor(239, 240, 241)},
                                      {QPalette::Button, QColor(49, 54, 59)},
                                      {QPalette::ButtonText, QColor(239, 240, 241)}})
        dark.setColor(role, color);
    // Round one builds the pane light and switches to dark; round two does the reverse. In the
    // checks, builtDark therefore means that the list is light by now.
    for (const bool builtDark : {false, true}) {
        QApplication::setPalette(builtDark ? dark : light);
        GeneralPane pane(*controller);
        pane.show();
        TimeZoneSelector* selector = pane.timeZoneSelector();
        ASSERT_FALSE(selector->isHidden());
        QApplication::setPalette(builtDark ? light : dark);
        // Lets the palette change and the repaints that follow from it reach the widgets before
        // their colours are read.
        QCoreApplication::processEvents();
        const QColor text = QApplication::palette().color(QPalette::Text);
        QListView* list = selector->list();
        EXPECT_EQ(list->palette().color(QPalette::Text), text) << "built dark " << builtDark;
        EXPECT_EQ(list->verticalScrollBar()->palette().color(QPalette::Button),
                  QApplication::palette().color(QPalette::Button))
            << "built dark " << builtDark;
        // A name as the list draws it now: its darkest or lightest pixel is the text colour's side.
        const QRect first = list->visualRect(selector->model()->index(0));
        // visualRect() counts in the viewport's coordinates, so the viewport is grabbed and not
        // the list around it.
        const QImage image = list->viewport()->grab(first).toImage().convertToFormat(QImage::Format_RGB32);
        // Starts at the far end, so that the first pixel can already move it: down from 255 in
        // search of the darkest, or up from 0 in search of the lightest.
        int extreme = builtDark ? 255 : 0;
        // Reads the right two thirds of the row: at a width of 300 pixels, x runs from 100 to 299.
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() / 3; x < image.width(); ++x) {
                const int lightness = QColor::fromRgb(image.pixel(x, y)).lightness();
                extreme = builtDark ? std::min(extreme, lightness) : std::max(extreme, lightness);
            }
        // The limits lie between text and background. On the dark list the name's colour has
        // lightness 240 and the base colour 38, so a value above 180 must come from a light name,
        // with room left for softened edges.
        if (builtDark)
            EXPECT_LT(extreme, 80) << "no dark name on the light list";
        else
            EXPECT_GT(extreme, 180) << "no light name on the dark list";
    }
    // The palette belongs to the application and not to the pane, so later tests would otherwise
    // start with the one set last.
    QApplication::setPalette(light);
}

TEST_F(GeneralPaneTest, ResetAsksFirstAndCancelChangesNothing)
{
    VantorySettings stored;
    stored.general.use24HourClock = true;
    stored.bookmarks.append({u"9C1E5C8A-3D5B-4F1E-9A4C-2B7D8E6F1A20"_s, u"Room"_s, u"https://zoom.us/j/1"_s});
    world_.openStore(stored);
    // The raw bytes are kept, so Cancel must leave the stored settings exactly as they were and
    // not merely equal in meaning.
    const QByteArray before = world_.settingsBytes();
    auto controller = makeController({});
    GeneralPane pane(*controller);
    pane.show();

    // The click has to return with the dialog still open; a dialog that blocked until it was
    // closed would hold the test here.
    pane.resetButton()->click();
    QMessageBox* dialog = pane.resetDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), u"Reset all Vantory settings?"_s);
    EXPECT_EQ(dialog->informativeText(),
              u"This restores every setting to its default, and removes your bookmarks, calendar selection, hidden "
              "meetings and calendar links, with their addresses in your keyring."_s);
    EXPECT_TRUE(test::readableConfirmation(*dialog));
    EXPECT_FALSE(test::saveScreenshot(dialog->grab().toImage(), u"reset-confirmation"_s).isEmpty());
    button(dialog, u"Cancel"_s)->click();
    // The pane gives up the dialog once it is closed, so the second round asks for it again
    // instead of using the earlier pointer.
    EXPECT_EQ(pane.resetDialog(), nullptr);
    EXPECT_EQ(world_.settingsBytes(), before);

    pane.resetButton()->click();
    ASSERT_TRUE(pane.resetDialog());
    button(pane.resetDialog(), u"Reset"_s)->click();
    // Looks in three places, the draft, the saved settings and the check box, because a reset
    // could reach one and miss another.
    EXPECT_FALSE(controller->draft().general.use24HourClock);
    EXPECT_TRUE(SettingsStore(*world_.defaults).settings().bookmarks.isEmpty());
    EXPECT_FALSE(pane.use24HourToggle()->isChecked());
}

TEST_F(GeneralPaneTest, ScreenshotsOfThePaneAndTheZoneList)
{
    VantorySettings stored;
    stored.general.timeZoneMode = TimeZoneMode::manual;
    stored.general.manualTimeZoneIdentifier = u"Asia/Kolkata"_s;
    world_.openStore(stored);
    PreferencesController::Services services = world_.services();
    // With this status the pane shows its login explanation, which puts that text into the
    // picture.
    services.hooks.readLaunchAtLoginStatus = [] { return LaunchAtLoginStatus::notFound; };
    PreferencesView view(services, PreferencesSection::general, false);
    view.resize(760, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* pane = qobject_cast<GeneralPane*>(view.pane(PreferencesSection::general));
    ASSERT_TRUE(pane);
    EXPECT_FALSE(pane->loginExplanation()->isHidden());
    // The stored zone, Asia/Kolkata, lies at this offset, so the search text fits the zone that is
    // chosen.
    pane->timeZoneSelector()->searchField()->setText(u"gmt+5:30"_s);
    test::saveScreenshot(view.grab().toImage(), u"Preferences-General"_s);
    test::saveScreenshot(pane->timeZoneSelector()->grab().toImage(), u"Preferences-TimeZoneSelector"_s);
}

} // namespace
} // namespace vantory
