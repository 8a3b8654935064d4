#include "PreferencesTestSupport.h"

#include "LauncherCore/Calendars/CalendarAccessController.h"
#include "SettingsCore/Storage/SettingsJson.h"

#include "TestSupport/Screenshots.h"
#include "Vantory/Components/AboutView.h"
#include "Vantory/MenuBar/AppWindow.h"
#include "Vantory/MenuBar/StatusItemWindows.h"
#include "Vantory/Preferences/AbsentSettingsNotice.h"
#include "Vantory/Preferences/CalendarLinkSheetPresenter.h"
#include "Vantory/Preferences/CalendarsPane.h"
#include "Vantory/Preferences/GeneralPane.h"
#include "Vantory/Preferences/PreferencesErrorCaption.h"
#include "Vantory/Preferences/PreferencesView.h"
#include "Vantory/Settings/CalendarColorControl.h"
#include "Vantory/Settings/CalendarColorPalette.h"
#include "Vantory/Settings/CalendarLinkRow.h"
#include "Vantory/Settings/CalendarLinkRows.h"
#include "Vantory/Settings/CalendarLinkSheet.h"
#include "Vantory/Settings/CalendarLinkViewFakes.h"
#include "Vantory/Shared/ClampedLabel.h"
#include "Vantory/Shared/WholeTextChecks.h"
#include "Vantory/Shell/SchemePalette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::PreferencesWorld;

// Settings with something in every pane: a link, patterns and hidden meetings, a bookmark.
VantorySettings sampleSettings()
{
    VantorySettings sample;
    sample.calendars.addLink({Uuid::create(), u"Team rota"_s, std::nullopt}, u"#AF52DE"_s);
    sample.calendars.ignoredTitlePatterns = {u"^Focus time$"_s};
    sample.dismissedMeetingIDs = {u"a"_s, u"b"_s};
    sample.bookmarks = {{u"1"_s, u"Daily stand-up"_s, u"https://meet.example.com/standup"_s}};
    return sample;
}

class PreferencesViewTest : public ::testing::Test {
protected:
    std::unique_ptr<StatusItemWindows> makeWindows()
    {
        StatusItemWindows::Config config;
        config.settingsContent = [this](PreferencesSection section, bool addCalendarLink,
                                        PreferencesNavigator& navigator) -> QWidget* {
            PreferencesController::Services services = world_.services();
            services.navigator = &navigator;
            services.hooks.readLaunchAtLoginStatus = [] { return LaunchAtLoginStatus::disabled; };
            services.hooks.installedNativeBundleIDs = [] { return QSet<QString>{u"us.zoom.xos"_s}; };
            return new PreferencesView(services, section, addCalendarLink, desktop());
        };
        return std::make_unique<StatusItemWindows>(std::move(config));
    }

    PreferencesView::Desktop desktop()
    {
        return {[](const Url&) {}, &accounts_, [this] { return clipboard_; }};
    }

    static PreferencesView* viewOf(StatusItemWindows& windows)
    {
        return qobject_cast<PreferencesView*>(windows.settingsWindow()->content());
    }

    PreferencesWorld world_;
    test::FakeOnlineAccounts accounts_;
    QString clipboard_;
};

TEST_F(PreferencesViewTest, TheSidebarListsTheFiveSectionsAndAlwaysKeepsOneSelected)
{
    PreferencesView view(world_.services(), PreferencesSection::calendars, false, desktop());
    view.resize(760, 560);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QListWidget* sidebar = view.sidebar();
    EXPECT_EQ(sidebar->width(), PreferencesView::sidebarWidth);
    QStringList titles;
    for (int row = 0; row < sidebar->count(); ++row)
        titles.append(sidebar->item(row)->text());
    EXPECT_EQ(titles, (QStringList{u"Meetings"_s, u"Calendars"_s, u"Joining"_s, u"General"_s, u"About"_s}));
    EXPECT_EQ(sidebar->currentRow(), 1);
    EXPECT_EQ(view.stack()->currentIndex(), 1);

    // A click on a row selects its section; one on empty space below the rows keeps it.
    const QRect general = sidebar->visualItemRect(sidebar->item(3));
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, general.center());
    EXPECT_EQ(view.controller().selectedSection(), PreferencesSection::general);
    EXPECT_EQ(view.stack()->currentIndex(), 3);
    const QPoint empty(sidebar->viewport()->width() / 2, sidebar->viewport()->height() - 10);
    ASSERT_FALSE(sidebar->itemAt(empty));
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, empty);
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, Qt::ControlModifier, general.center());
    EXPECT_EQ(view.controller().selectedSection(), PreferencesSection::general);
    EXPECT_EQ(sidebar->selectedItems().size(), 1);
    EXPECT_EQ(sidebar->currentRow(), 3);

    // About shows the About content.
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualItemRect(sidebar->item(4)).center());
    EXPECT_TRUE(qobject_cast<AboutView*>(view.pane(PreferencesSection::about)));
    EXPECT_EQ(view.stack()->currentIndex(), 4);
}

TEST_F(PreferencesViewTest, TheWindowOpensAtTheSectionAskedForAndFollowsTheNavigatorWhileOpen)
{
    auto windows = makeWindows();
    windows->showSettings(PreferencesSection::joining, false);
    AppWindow* window = windows->settingsWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), u"Vantory Settings"_s);
    EXPECT_EQ(window->size(), QSize(760, 560));
    EXPECT_EQ(window->minimumSize(), QSize(680, 460));
    PreferencesView* view = viewOf(*windows);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->controller().selectedSection(), PreferencesSection::joining);
    // Shown: the installed apps were read.
    EXPECT_EQ(view->controller().installedNativeBundleIDs(), QSet<QString>{u"us.zoom.xos"_s});

    // "Settings…" while open keeps the section shown; another section is asked for.
    windows->showSettings(PreferencesSection::meetings, false);
    EXPECT_EQ(view->controller().selectedSection(), PreferencesSection::joining);
    windows->showSettings(PreferencesSection::calendars, true);
    EXPECT_EQ(view->controller().selectedSection(), PreferencesSection::calendars);
    EXPECT_EQ(view->sidebar()->currentRow(), 1);
    EXPECT_TRUE(view->controller().isAddingCalendarLink());

    // Closed and reopened: a new view from the store, at the window's size then.
    window->close();
    window->resize(720, 520);
    windows->showSettings(PreferencesSection::general, false);
    PreferencesView* reopened = viewOf(*windows);
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened, view);
    EXPECT_EQ(reopened->controller().selectedSection(), PreferencesSection::general);
    EXPECT_FALSE(reopened->controller().isAddingCalendarLink());
    EXPECT_EQ(window->size(), QSize(720, 520));
}

TEST_F(PreferencesViewTest, OpeningAndClosingTheWindowWithoutEditsLeavesTheSettingsFileUntouched)
{
    VantorySettings initial;
    initial.general.daysAhead = 4;
    initial.calendars.ignoredTitlePatterns = {u"^Focus$"_s, u"Lunch"_s};
    initial.calendars.addLink({Uuid::create(), u"Team"_s, std::nullopt}, u"#0A84FF"_s);
    // As the start-up normalisation leaves them with Zoom's app installed, so the joining pane has
    // nothing to rewrite.
    initial.meetingApps.behaviorByPlatformID.insert(u"zoom"_s, OpenBehavior::nativeApp);
    world_.openStore(initial);
    const QByteArray before = world_.settingsBytes();
    ASSERT_FALSE(before.isEmpty());
    int announcements = 0;
    QObject::connect(world_.settingsStore.get(), &SettingsStore::settingsChanged, [&] { ++announcements; });

    auto windows = makeWindows();
    for (PreferencesSection section : EnumCases<PreferencesSection>::values) {
        windows->showSettings(section, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows->settingsWindow()));
        QCoreApplication::processEvents();
        windows->settingsWindow()->close();
        QCoreApplication::processEvents();
    }

    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(world_.settingsChangedCalls, 0);
    EXPECT_EQ(world_.settingsBytes(), before);
}

TEST_F(PreferencesViewTest, AFailedSaveShowsItsReasonAboveThePaneUntilTheWindowCloses)
{
    PreferencesView view(world_.services(), PreferencesSection::about, false, desktop());
    view.resize(760, 560);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.errorCaption()->isHidden());

    // Saving into a folder whose place a file takes fails for every user.
    QDir().mkpath(QFileInfo(world_.settingsFolder).path());
    {
        QFile blocker(world_.settingsFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    view.controller().editDraft([](VantorySettings& s) { s.general.daysAhead = 13; });
    EXPECT_FALSE(view.errorCaption()->isHidden());
    EXPECT_TRUE(view.errorCaption()->message().startsWith(u"Your settings could not be saved."_s));
    test::saveScreenshot(view.grab().toImage(), u"PreferencesWindow-SaveFailedCaption"_s);

    view.close();
    EXPECT_TRUE(view.errorCaption()->isHidden());
    QFile::remove(world_.settingsFolder);
}

// An unreadable settings file was set aside at launch, and the window says so. The user puts a
// repaired file back while the window is open: the next look takes it up, the Calendars pane's
// Refresh or one elsewhere (the menu's Refresh), and the window shows it, the caption gone.
TEST_F(PreferencesViewTest, AFileRepairedAndPutBackIsShownOnceALookTakesItUp)
{
    VantorySettings repaired;
    repaired.general.daysAhead = 9;
    repaired.calendars.addLink(CalendarLink{Uuid::create(), u"Team"_s, std::nullopt}, u"#0A84FF"_s);
    const QByteArray repairedFile =
        QJsonDocument(QJsonObject{{QString::fromUtf16(SettingsStore::defaultKey),
                                   KeyValueStore::storedForm(SettingsJson::encode(repaired))}})
            .toJson();
    const struct {
        const char* name;
        std::function<void(PreferencesView&, PreferencesWorld&)> look;
    } looks[] = {
        {"the Calendars pane's Refresh",
         [](PreferencesView& view, PreferencesWorld&) {
             QToolButton* refresh = nullptr;
             for (QToolButton* button : view.findChildren<QToolButton*>())
                 if (button->accessibleName() == u"Refresh calendars"_s)
                     refresh = button;
             ASSERT_NE(refresh, nullptr) << "the Calendars pane has no Refresh button";
             QTest::mouseClick(refresh, Qt::LeftButton);
         }},
        {"a look elsewhere",
         [](PreferencesView&, PreferencesWorld& world) { (void)world.settingsStore->takeUpStoredRecord(); }},
    };
    for (const auto& l : looks) {
        SCOPED_TRACE(l.name);
        PreferencesWorld world;
        ASSERT_TRUE(QDir().mkpath(world.settingsFolder));
        {
            QFile damaged(world.settingsPath);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write("{\"cut off") > 0);
        }
        world.openStore();
        ASSERT_TRUE(world.settingsStore->loadFailedToDecode());
        PreferencesView view(world.services(), PreferencesSection::calendars, false, desktop());
        view.resize(760, 560);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_FALSE(view.errorCaption()->isHidden());
        ASSERT_TRUE(view.errorCaption()->message().contains(u"cannot be read"_s))
            << view.errorCaption()->message().toStdString();

        QFile file(world.settingsPath + u".repaired"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(repairedFile) == repairedFile.size());
        file.close();
        ASSERT_TRUE(QFile::remove(world.settingsPath) && QFile::rename(file.fileName(), world.settingsPath));
        l.look(view, world);

        EXPECT_TRUE(view.errorCaption()->isHidden()) << view.errorCaption()->message().toStdString();
        // The pane takes the caption's place once the layout has settled, leaving no gap.
        const auto top = [&view](const QWidget* widget) { return widget->mapTo(&view, QPoint(0, 0)).y(); };
        EXPECT_TRUE(test::waitFor([&] { return top(view.stack()) <= top(view.errorCaption()); }))
            << "the pane stays " << top(view.stack()) - top(view.errorCaption()) << " px below the caption's place";
        EXPECT_EQ(view.controller().draft(), repaired);
        EXPECT_FALSE(world.settingsStore->loadFailedToDecode());
        EXPECT_EQ(world.settingsBytes(), repairedFile);
        test::saveScreenshot(view.grab().toImage(), u"PreferencesWindow-RepairedFileTakenUp"_s);
        view.close();
    }
}

// However long the store's reason, the caption shows it whole above the pane, pushing the pane
// down: at the window's opening width and at its narrowest, in both schemes' palettes. A kept
// file's name or a path is one long word, which breaks where it must.
TEST_F(PreferencesViewTest, TheErrorCaptionShowsItsWholeMessageAtEveryWidth)
{
    const QString refused = u"Your settings could not be saved. "_s;
    const QStringList messages{
        refused
            + u"The settings file Vantory has just found cannot be read. Vantory keeps it aside as "
              "\"defaults.json.corrupt-\u2026\", shows the default settings and removes no calendar link: make this "
              "change again."_s,
        refused
            + u"The settings file Vantory found at /home/someone/.config/Vantory/defaults.json cannot be read: "
              "Vantory keeps it aside as \"defaults.json.corrupt-20261216T214737Z\", uses its default settings and "
              "removes no calendar link. Vantory has just read your settings, which it could not reach before, and "
              "shows them now: make this change again."_s,
        refused
            + u"/home/someone-with-a-long-name/.config/Vantory/a-dotfiles-checkout-of-settings-kept-in-a-long-folder/"
              "defaults.json.corrupt-20261216T214737Z"_s,
    };
    const QPalette light = QApplication::palette();
    PreferencesView view(world_.services(), PreferencesSection::general, false, desktop());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? SchemePalette::make(light, Appearance::standardDark()) : light);
        for (const int width : {760, 680}) {
            view.resize(width, 560);
            for (qsizetype i = 0; i < messages.size(); ++i) {
                SCOPED_TRACE((dark ? "dark, " : "light, ") + std::to_string(width) + " px, message "
                             + std::to_string(i));
                view.errorCaption()->setMessage(messages[i]);
                EXPECT_EQ(view.errorCaption()->message(), messages[i]);
                // The layouts settle over a few turns of the event loop: the label's new lines ask
                // for another.
                const QLabel* label = view.errorCaption()->textLabel();
                // No taller than its lines either: a shorter message after a longer one leaves no gap.
                const auto fits = [&] { return label->height() == label->heightForWidth(label->width()); };
                test::waitFor([&] { return test::showsWhole(label, view, messages[i]) && fits(); });
                EXPECT_TRUE(test::showsWhole(label, view, messages[i]));
                EXPECT_TRUE(fits()) << "its lines need " << label->heightForWidth(label->width()) << " px, it is "
                                    << label->height() << " px tall";
                // Above the pane, not over it.
                EXPECT_LE(label->mapTo(&view, QPoint(0, 0)).y() + label->height(),
                          view.stack()->mapTo(&view, QPoint(0, 0)).y());
                test::saveScreenshot(
                    view.grab().toImage(),
                    u"PreferencesWindow-ErrorCaption-%1-%2%3"_s.arg(i).arg(width).arg(dark ? u"-dark"_s : QString()));
            }
        }
    }
    QApplication::setPalette(light);
}

// Defaults stand in for settings that are not stored (the file moved away) while the keyring and
// the feed cache still hold the links the file names: before any change the window says that
// those stay until a change here and that putting the file back first keeps them, whole at its
// narrowest in both schemes. The user's first change ends the stand-in, and the words go.
TEST_F(PreferencesViewTest, AbsentSettingsWithLinksLeftSayWhatAChangeWouldCost)
{
    const CalendarLink team{Uuid::create(), u"Team"_s, std::nullopt};
    const CalendarLink partners{Uuid::create(), u"Partners"_s, std::nullopt};
    VantorySettings users;
    users.calendars.addLink(team, u"#0A84FF"_s);
    users.calendars.addLink(partners, u"#FF9500"_s);
    world_.openStore(users);
    ASSERT_TRUE(world_.addLinkTraces({team.id, partners.id}));
    ASSERT_TRUE(QFile::rename(world_.settingsPath, world_.settingsPath + u".moved"_s));
    world_.openStore();
    ASSERT_TRUE(world_.settingsStore->standsInForAbsentRecord());

    PreferencesView view(world_.services(), PreferencesSection::meetings, false, desktop());
    view.resize(680, 560);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString says =
        u"Vantory found none of your settings at %1 and uses its default settings. The addresses of 2 calendar "
        "links these settings don't name stay in the keyring until you change a setting here; put your settings "
        "file back first to keep them."_s.arg(world_.settingsPath);
    ASSERT_TRUE(test::waitFor([&] { return view.errorCaption()->message() == says; }))
        << "it says \"" << view.errorCaption()->message().toStdString() << "\"";

    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? SchemePalette::make(light, Appearance::standardDark()) : light);
        const QLabel* label = view.errorCaption()->textLabel();
        ASSERT_TRUE(test::waitFor([&] {
            return label->palette().color(QPalette::Window) == QApplication::palette().color(QPalette::Window);
        })) << "the window kept the other scheme";
        test::waitFor([&] { return test::showsWhole(label, view, says); });
        EXPECT_TRUE(test::showsWhole(label, view, says));
        EXPECT_LE(label->mapTo(&view, QPoint(0, 0)).y() + label->height(),
                  view.stack()->mapTo(&view, QPoint(0, 0)).y());
        test::saveScreenshot(view.grab().toImage(),
                             u"PreferencesWindow-AbsentSettingsCaption-680%1"_s.arg(dark ? u"-dark"_s : QString()));
    }
    QApplication::setPalette(light);

    // The user's change: the settings are theirs now, and the clean-up may remove the links.
    view.controller().editDraft([](VantorySettings& s) { s.general.daysAhead = 4; });
    EXPECT_FALSE(world_.settingsStore->standsInForAbsentRecord());
    EXPECT_TRUE(view.errorCaption()->isHidden()) << view.errorCaption()->message().toStdString();
}

// Whether `widget`, a text of a pane shown in `viewport` (its scroll area's), gets the room its text
// needs: a label or a button as wide as its text or, where it wraps, as tall as its lines at its
// width, a drop-down's choice within its field, and all of it inside the pane's visible width.
::testing::AssertionResult hasRoomForItsText(const QWidget* widget, const QWidget& viewport)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        const auto* tool = qobject_cast<const QToolButton*>(widget);
        text = tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly ? QString() : button->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        text = combo->currentText();
    if (text.isEmpty())
        return ::testing::AssertionSuccess();
    const auto fail = [&] { return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" "; };
    if (const auto* clamped = qobject_cast<const ClampedLabel*>(widget);
        clamped && QString(clamped->text()).remove(u'\n') != clamped->fullText())
        return fail() << "is cut short";
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = text;
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int needed = combo->fontMetrics().horizontalAdvance(text);
        if (field.width() < needed)
            return fail() << "needs " << needed << " px in a field of " << field.width();
    } else if (widget->hasHeightForWidth()) {
        const int needed = widget->heightForWidth(widget->width());
        if (widget->height() < needed)
            return fail() << "needs " << needed << " px of height, gets " << widget->height();
    } else if (widget->width() < widget->sizeHint().width()) {
        return fail() << "needs " << widget->sizeHint().width() << " px, gets " << widget->width();
    }
    const QRect shown(widget->mapTo(&viewport, QPoint(0, 0)), widget->size());
    if (shown.left() < 0 || shown.right() >= viewport.width())
        return fail() << "lies at x " << shown.left() << " to " << shown.right() << " in a pane " << viewport.width()
                      << " px wide";
    return ::testing::AssertionSuccess();
}

// At the window's narrowest (680 px), every label, check box, button and drop-down of every pane shows
// its text whole, each disclosure open, with calendars and a link listed, in both schemes' palettes.
TEST_F(PreferencesViewTest, EveryTextOfEveryPaneShowsWholeAtTheNarrowestWindow)
{
    VantorySettings sample = sampleSettings();
    world_.openStore(sample);
    CalendarAccessController access(std::make_shared<test::GrantedAccess>());
    PreferencesController::Services services = world_.services();
    services.calendarProvider = std::make_shared<test::TwoSources>();
    services.calendarAccess = &access;
    services.hooks.readLaunchAtLoginStatus = [] { return LaunchAtLoginStatus::disabled; };
    PreferencesView view(services, PreferencesSection::meetings, false, desktop());
    view.resize(StatusItemWindows::settingsMinimumWidth, StatusItemWindows::settingsMinimumHeight);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const PreferencesDisclosure group :
         {PreferencesDisclosure::otherPlatforms, PreferencesDisclosure::hiddenMeetings,
          PreferencesDisclosure::reminderCardOptions})
        view.controller().setDisclosed(group, true);
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? SchemePalette::make(light, Appearance::standardDark()) : light);
        for (const PreferencesSection section : EnumCases<PreferencesSection>::values) {
            if (section == PreferencesSection::about)
                continue;
            SCOPED_TRACE(displayName(section).toStdString() + (dark ? ", dark" : ", light"));
            view.controller().setSelectedSection(section);
            QWidget* pane = view.pane(section);
            ASSERT_TRUE(pane && pane->parentWidget());
            const QWidget& viewport = *pane->parentWidget();
            if (section == PreferencesSection::calendars) {
                ASSERT_TRUE(test::waitFor([&] { return pane->findChildren<QCheckBox*>().size() > 8; }))
                    << "the calendars never came";
            }
            // The layouts settle in turns of the event loop: each label's new lines ask for another.
            QList<QWidget*> texts;
            for (QWidget* child : pane->findChildren<QWidget*>())
                if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child)
                    || qobject_cast<QComboBox*>(child))
                    texts.append(child);
            const auto geometries = [&] {
                QList<QRect> all;
                for (const QWidget* text : std::as_const(texts))
                    all.append(QRect(text->mapTo(&view, QPoint(0, 0)), text->size()));
                return all;
            };
            QList<QRect> before;
            for (int round = 0; round < 20 && geometries() != before; ++round) {
                before = geometries();
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
            int checked = 0;
            for (const QWidget* text : std::as_const(texts)) {
                if (!text->isVisibleTo(pane))
                    continue;
                ++checked;
                EXPECT_TRUE(hasRoomForItsText(text, viewport)) << text->metaObject()->className();
            }
            EXPECT_GT(checked, 3) << "the pane shows no texts to check";
            test::saveScreenshot(pane->grab().toImage(), u"PreferencesPane-%1-680%2"_s.arg(
                                                             displayName(section), dark ? u"-dark"_s : QString()));
        }
    }
    QApplication::setPalette(light);
}

TEST_F(PreferencesViewTest, AddRequestsOpenTheAddSheetUnlessALinkIsBeingEdited)
{
    VantorySettings initial;
    const CalendarLink team{Uuid::create(), u"Team"_s, std::nullopt};
    initial.calendars.addLink(team, u"#34C759"_s);
    world_.openStore(initial);
    clipboard_ = u"webcal://example.com/rota.ics"_s;

    // Opened to add a link: the sheet shows with the window, the clipboard's address in https form
    // and the first colour no link uses.
    auto windows = makeWindows();
    windows->showSettings(PreferencesSection::calendars, true);
    PreferencesView* view = viewOf(*windows);
    ASSERT_TRUE(view && view->sheetPresenter());
    CalendarLinkSheet* sheet = view->sheetPresenter()->addSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->urlField()->text(), u"https://example.com/rota.ics"_s);
    EXPECT_EQ(sheet->model().colorHex(), CalendarColorPalette::colors().at(1));
    test::saveScreenshot(sheet->grab().toImage(), u"PreferencesWindow-AddCalendarLinkSheet"_s);

    // Cancel closes it and ends the request.
    sheet->cancelButton()->click();
    ASSERT_TRUE(test::waitFor([&] { return !view->controller().isAddingCalendarLink(); }));
    EXPECT_TRUE(test::waitFor([&] { return !view->sheetPresenter()->addSheet(); }));

    // While a link is edited, a request only selects the section.
    view->controller().setSelectedSection(PreferencesSection::general);
    view->controller().setEditingCalendarLink(team);
    ASSERT_TRUE(view->sheetPresenter()->editSheet());
    windows->showSettings(PreferencesSection::calendars, true);
    EXPECT_EQ(view->controller().selectedSection(), PreferencesSection::calendars);
    EXPECT_FALSE(view->sheetPresenter()->addSheet());
    view->controller().setEditingCalendarLink(std::nullopt);
    EXPECT_TRUE(test::waitFor([&] { return !view->sheetPresenter()->editSheet(); }));

    windows->showSettings(PreferencesSection::calendars, true);
    QPointer<CalendarLinkSheet> lastSheet = view->sheetPresenter()->addSheet();
    ASSERT_TRUE(lastSheet);
    // The sheet closes with its window, and the request with it.
    windows->settingsWindow()->close();
    EXPECT_TRUE(test::waitFor([&] { return !lastSheet || !lastSheet->isVisible(); }));
    EXPECT_FALSE(view->controller().isAddingCalendarLink());
}

// Settings closed while windows of its own are open (a link's colour dialog with a colour waiting
// to be handed on, the add sheet's colour dialog, the removal and reset questions): they close
// with it, the waiting colour is saved as any edit of the open window, and nothing of the closed
// window waits to write, so a meeting hidden afterwards stays hidden.
TEST_F(PreferencesViewTest, ClosingTheWindowClosesEveryWindowItOpenedAndLeavesNothingToSaveLater)
{
    VantorySettings initial;
    const CalendarLink team{Uuid::create(), u"Team"_s, std::nullopt};
    initial.calendars.addLink(team, u"#AF52DE"_s);
    // As the start-up normalisation leaves them with Zoom's app installed: the window saves nothing
    // of its own.
    initial.meetingApps.behaviorByPlatformID.insert(u"zoom"_s, OpenBehavior::nativeApp);
    world_.openStore(initial);
    auto windows = makeWindows();
    windows->showSettings(PreferencesSection::calendars, true);
    PreferencesView* view = viewOf(*windows);
    ASSERT_TRUE(view && QTest::qWaitForWindowExposed(windows->settingsWindow()));
    auto* calendars = qobject_cast<CalendarsPane*>(view->pane(PreferencesSection::calendars));
    auto* general = qobject_cast<GeneralPane*>(view->pane(PreferencesSection::general));
    ASSERT_TRUE(calendars && calendars->calendarLinkRows() && general && view->sheetPresenter());
    ASSERT_EQ(calendars->calendarLinkRows()->rows().size(), 1);

    // "Custom…" from a swatch's popup.
    const auto openCustomDialog = [](CalendarColorControl* control) -> QColorDialog* {
        control->swatch()->click();
        if (!control->popover() || !control->popover()->isVisible())
            return nullptr;
        control->popover()->customButton()->click();
        return control->customDialog();
    };
    CalendarColorControl* rowColor = calendars->calendarLinkRows()->rows()[0]->colorControl();
    const QPointer<QColorDialog> rowDialog = openCustomDialog(rowColor);
    ASSERT_TRUE(rowDialog && rowDialog->isVisible());
    rowDialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
    ASSERT_EQ(rowColor->customCommits().pendingHex(), u"#123456"_s);
    const QPointer<CalendarLinkSheet> sheet = view->sheetPresenter()->addSheet();
    ASSERT_TRUE(sheet);
    const QPointer<QColorDialog> sheetDialog = openCustomDialog(sheet->colorControl());
    ASSERT_TRUE(sheetDialog && sheetDialog->isVisible());
    calendars->calendarLinkRows()->confirmRemoval(team);
    const QPointer<QMessageBox> removal = calendars->calendarLinkRows()->removalDialog();
    view->controller().setSelectedSection(PreferencesSection::general);
    general->resetButton()->click();
    const QPointer<QMessageBox> reset = general->resetDialog();
    ASSERT_TRUE(removal && removal->isVisible() && reset && reset->isVisible());

    windows->settingsWindow()->close();
    const struct {
        const char* name;
        QPointer<QWidget> window;
    } opened[] = {{"the link's colour dialog", rowDialog.data()},
                  {"the add sheet", sheet.data()},
                  {"the add sheet's colour dialog", sheetDialog.data()},
                  {"the removal question", removal.data()},
                  {"the reset question", reset.data()}};
    for (const auto& each : opened)
        EXPECT_TRUE(!each.window || !each.window->isVisible()) << each.name << " is still open";
    EXPECT_FALSE(rowColor->customCommits().pendingHex().has_value());
    VantorySettings expected = initial;
    expected.calendars.calendarColorOverrides[team.calendarID()] = u"#123456"_s;
    EXPECT_EQ(world_.settingsStore->settings(), expected);

    ASSERT_EQ(world_.settingsStore->update([](VantorySettings& s) { s.dismissedMeetingIDs.insert(u"x"_s); }),
              std::nullopt);
    expected.dismissedMeetingIDs.insert(u"x"_s);
    EXPECT_EQ(world_.settingsStore->settings(), expected);
    KeyValueStore file(world_.settingsPath);
    EXPECT_EQ(SettingsStore(file).settings(), expected);
}

TEST_F(PreferencesViewTest, ScreenshotAtScale)
{
    // The sample settings, and shortcuts.
    VantorySettings sample = sampleSettings();
    sample.shortcuts.togglePopover = u"cmd+shift+m"_s;
    world_.openStore(sample);
    PreferencesView view(world_.services(), PreferencesSection::meetings, false, desktop());
    view.resize(760, 560);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString scale = view.devicePixelRatioF() > 1 ? u"@2x"_s : QString();
    for (PreferencesSection section : EnumCases<PreferencesSection>::values) {
        view.controller().setSelectedSection(section);
        QCoreApplication::processEvents();
        const QString name = displayName(section);
        test::saveScreenshot(view.grab().toImage(), u"PreferencesWindow-"_s + name + scale);
        test::saveScreenshot(view.pane(section)->grab().toImage(), u"PreferencesPane-"_s + name + scale);
    }
}

} // namespace
} // namespace vantory
