#include "LauncherCore/Meetings/SoonMeeting.h"
#include "Platform/StatusNotifier/StatusNotifierItem.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11PanelBackground.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/MenuBar/MeetingListPopover.h"
#include "Vantory/MenuBar/MeetingPresenter.h"
#include "Vantory/MenuBar/MenuBarIconProvider.h"
#include "Vantory/MenuBar/PanelStatusItem.h"
#include "Vantory/MenuBar/StatusItem.h"
#include "Vantory/MenuBar/StatusItemTitle.h"
#include "Vantory/MenuBar/StatusItemWindows.h"
#include "Vantory/MenuBar/StatusMenu.h"
#include "Vantory/Shell/DesktopAppearance.h"

#include "AppLaunch/X11WindowTree.h"
#include "TestSupport/BusMonitor.h"
#include "TestSupport/Screenshots.h"
#include "VantoryDBus/FakeSettingsPortal.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <algorithm>
#include <cstring>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// A status item in a real panel (xfce4-panel with the indicator plugin and the Ayatana application
// indicator service, or with its own systray plugin), fed with the values the status item
// controller computes from a meeting: title, pill, icon and the status menu.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VANTORY_PRIVATE_X11_SESSION"))
            GTEST_SKIP() << "runs only inside Tests/TestSupport/run-in-x11-session with a panel";
        panel = qEnvironmentVariable("VANTORY_X11_SESSION_PANEL");
        if (panel.isEmpty())
            GTEST_SKIP() << "the session runs no panel (--panel=indicator|systray)";
        ASSERT_TRUE(windows.isConnected());
        item = std::make_unique<StatusItem>(QDBusConnection::sessionBus());
        item->onJoinClick = [this] { ran.append(u"join"_s); };
        item->onClick = [this](std::optional<QPoint> at) { clicks.append(at); };
        item->setMenuProvider([this] {
            ++menuBuilds;
            return QList<StatusMenuEntry>{
                StatusMenuEntry::command(u"open"_s, u"Open Vantory"_s, [this] { ran.append(u"open"_s); }),
                StatusMenuEntry::command(u"refresh"_s, u"Refresh"_s, [this] { ran.append(u"refresh"_s); }),
                StatusMenuEntry::separator(u"s1"_s),
                StatusMenuEntry::command(u"settings"_s, u"Settings…"_s, [this] { ran.append(u"settings"_s); }),
                StatusMenuEntry::command(u"about"_s, u"About Vantory"_s, [this] { ran.append(u"about"_s); }),
                StatusMenuEntry::separator(u"s2"_s),
                StatusMenuEntry::command(u"quit"_s, u"Quit Vantory"_s, [this] { ran.append(u"quit"_s); }),
            };
        });
    }

    static Instant at(int hour, int minute)
    {
        return Instant::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(hour, minute), zone));
    }
    static Meeting meeting(const QString& title, Instant start)
    {
        return Meeting({.id = title, .title = title, .startDate = start, .endDate = start.addSecs(1800)});
    }

    // What the status item controller does on each title refresh.
    void showMeeting(const Meeting& next, Instant now, bool joinable)
    {
        const MenuBarJoinPill pill = joinable ? MenuBarJoinPill::join(next.id()) : MenuBarJoinPill::hidden();
        item->setIcon(MenuBarIconProvider().makeMenuBarIcon(now, settings.menuBar.iconStyle,
                                                            settings.menuBar.showsWeekdayInIcon, zone));
        // No host draws a Join pill beside the title, so the title keeps its "now".
        item->setTitle(StatusItemTitle::text(next, settings, now, zone, false));
        item->setJoinPill(pill);
    }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method)
    {
        return QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(service, path, interface, method),
                                                  QDBus::BlockWithGui, 5000);
    }

    // The applications the Ayatana service shows, each as the list of its fields.
    QList<QVariantList> ayatanaApplications()
    {
        const QDBusMessage reply =
            call(u"org.ayatana.indicator.application"_s, u"/org/ayatana/indicator/application/service"_s,
                 u"org.ayatana.indicator.application.service"_s, u"GetApplications"_s);
        QList<QVariantList> applications;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return applications;
        const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            QVariantList fields;
            array.beginStructure();
            while (!array.atEnd())
                fields.append(array.asVariant());
            array.endStructure();
            applications.append(fields);
        }
        array.endArray();
        return applications;
    }

    // The label the Ayatana host shows for our item; nothing while it does not list the item.
    std::optional<QString> ayatanaLabel() { return ayatanaLabel(*item); }
    std::optional<QString> ayatanaLabel(const StatusItem& shown)
    {
        const QString ours = shown.panelItem()->serviceName();
        for (const QVariantList& fields : ayatanaApplications())
            if (fields.contains(QVariant(ours)) && fields.size() > 5)
                return fields.at(5).toString();
        return std::nullopt;
    }

    QStringList watcherItems()
    {
        QDBusMessage get =
            QDBusMessage::createMethodCall(u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
                                           u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        get << u"org.kde.StatusNotifierWatcher"_s << u"RegisteredStatusNotifierItems"_s;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::BlockWithGui, 5000);
        return reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
    }

    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    // The whole screen, as a person would see it, into the build's screenshots: the panel's strip at
    // the top and a little of the desktop below it, or `height` pixels of it. The shots only document
    // what the steps before them waited for: the short settle lets the last paint reach the screen
    // for the picture's sake, and nothing is decided from it.
    void screenshot(const QString& name, int height = 240)
    {
        QTest::qWait(400);
        // A folder of this run's own: the panel hosts run side by side, each taking its shots.
        const QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(u"panel-shot.png"_s);
        ASSERT_TRUE(run(u"import"_s, {u"-window"_s, u"root"_s, path}));
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_FALSE(test::saveScreenshot(image.copy(0, 0, image.width(), height), name).isEmpty());
    }

    // Whether the host draws anything at the point yet: the panel's empty middle shows only its
    // background. The host lists an item before it has laid out and drawn its button.
    static bool drawnAt(QPoint at)
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        const auto patch = [&](int x) { return screen->grabWindow(0, x - 3, at.y() - 3, 7, 7).toImage(); };
        return patch(at.x()) != patch(screen->geometry().center().x());
    }

    void click(int x, int y, int button)
    {
        ASSERT_TRUE(run(u"xdotool"_s,
                        {u"mousemove"_s, QString::number(x), QString::number(y), u"click"_s, QString::number(button)}));
    }
    // The pop-up menus on the screen now: viewable override-redirect windows typed as menus.
    QSet<xcb_window_t> shownMenus()
    {
        const xcb_atom_t typeName = windows.atom("_NET_WM_WINDOW_TYPE");
        const QSet<xcb_atom_t> menuTypes{windows.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU"),
                                         windows.atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU")};
        QSet<xcb_window_t> menus;
        for (const xcb_window_t window : windows.windows()) {
            const QByteArray types = windows.property(window, typeName, XCB_ATOM_ATOM);
            bool menu = false;
            for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= types.size(); at += sizeof(xcb_atom_t)) {
                xcb_atom_t type = XCB_ATOM_NONE;
                std::memcpy(&type, types.constData() + at, sizeof(type));
                menu = menu || menuTypes.contains(type);
            }
            if (menu && windows.isOverrideRedirect(window) && windows.isViewable(window))
                menus.insert(window);
        }
        return menus;
    }
    // Each menu as its window and the program that shows it, for a failure message.
    QString describeMenus(const QSet<xcb_window_t>& menus)
    {
        QStringList described;
        for (const xcb_window_t window : menus) {
            const QByteArray pidValue = windows.property(window, windows.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
            quint32 pid = 0;
            if (pidValue.size() == sizeof(pid))
                std::memcpy(&pid, pidValue.constData(), sizeof(pid));
            QFile command(u"/proc/%1/cmdline"_s.arg(pid));
            const QByteArray program = command.open(QIODevice::ReadOnly) ? command.readLine() : QByteArray("?");
            described.append(u"0x%1 of %2"_s.arg(window, 0, 16).arg(QString::fromLocal8Bit(program.constData())));
        }
        return described.isEmpty() ? u"none"_s : described.join(u", "_s);
    }
    // Waits until the host shows a menu that `before` (the menus on the screen before the click)
    // did not hold. GTK maps a menu only once it holds the keyboard, so keys pressed from then on
    // reach the menu, never the window with the focus. The hosts here map it before they ask for
    // its entries (AboutToShow), but nothing promises that order.
    void waitUntilMenuShown(const QSet<xcb_window_t>& before)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(shownMenus() - before).isEmpty(); }, 30000))
            << "the host asked for the menu but never showed it; menus on the screen: "
            << describeMenus(shownMenus()).toStdString();
    }
    // Opens the host's menu with a click and waits until the host has asked for it and shows it.
    void openMenu(QPoint at, int button)
    {
        const int before = menuBuilds;
        const QSet<xcb_window_t> shown = shownMenus();
        click(at.x(), at.y(), button);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menuBuilds > before; }, 30000)) << "the host never opened the menu";
        waitUntilMenuShown(shown);
    }
    void keys(const QStringList& names)
    {
        ASSERT_TRUE(run(u"xdotool"_s, QStringList{u"key"_s, u"--delay"_s, u"150"_s} + names));
    }

    // The right end of the panel, where the last plugin (ours) sits after the expanding separator.
    static QPoint panelRightEnd(int inset) { return {1280 - inset, 14}; }

    static inline const QTimeZone zone{"Europe/Berlin"};
    test::X11WindowTree windows;
    QString panel;
    VantorySettings settings;
    std::unique_ptr<StatusItem> item;
    QStringList ran;
    QList<std::optional<QPoint>> clicks;
    int menuBuilds = 0;
};

TEST_F(PanelTest, IndicatorShowsTheTitleAndRunsMenuEntries)
{
    if (panel != u"indicator")
        GTEST_SKIP() << "needs --panel=indicator";
    showMeeting(meeting(u"Standup"_s, at(10, 0)), at(9, 55), false);
    item->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ayatanaLabel() == u"Standup 5m"_s; }, 30000))
        << "label shown: " << ayatanaLabel().value_or(u"(not listed)"_s).toStdString();
    screenshot(u"panel-indicator"_s);

    // The next meeting changes: so does the label the host shows.
    showMeeting(meeting(u"Design & Build_Review"_s, at(10, 30)), at(10, 20), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ayatanaLabel() == u"Design & Build_Review 10m"_s; }, 30000))
        << "label shown: " << ayatanaLabel().value_or(u"(not listed)"_s).toStdString();
    // Joinable: the Join entry comes first among the commands.
    showMeeting(meeting(u"Design & Build_Review"_s, at(10, 30)), at(10, 31), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ayatanaLabel() == u"Design & Build_Review now"_s; }, 30000))
        << "label shown: " << ayatanaLabel().value_or(u"(not listed)"_s).toStdString();
    screenshot(u"panel-indicator-changed"_s);

    // A click opens the host's menu; the first entry that can be chosen is Join.
    ASSERT_NO_FATAL_FAILURE(openMenu(panelRightEnd(20), 1));
    screenshot(u"panel-indicator-menu"_s);
    keys({u"Down"_s, u"Return"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.contains(u"join"_s); }, 30000)) << ran.join(u',').toStdString();
    EXPECT_EQ(ran, QStringList{u"join"_s});
}

TEST_F(PanelTest, SystrayShowsTheIconAndReportsClicks)
{
    if (panel != u"systray")
        GTEST_SKIP() << "needs --panel=systray";
    // This host pops up the item's menu only once it has read the entries and their properties; a
    // right click before that opens the panel's own menu. The bus tells when it has read them.
    test::BusMonitor monitor({u"type=method_call,interface=com.canonical.dbusmenu"_s});
    ASSERT_TRUE(monitor.waitUntilWatching(30000)) << "dbus-monitor never started";

    showMeeting(meeting(u"Standup"_s, at(10, 0)), at(10, 1), true);
    item->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }, 30000));
    // The host lists items by bus name, some followed by the object path.
    const auto listed = [&] {
        const QString ours = item->panelItem()->serviceName();
        for (const QString& entry : watcherItems())
            if (entry == ours || entry.startsWith(ours + u'/'))
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(listed, 30000)) << watcherItems().join(u',').toStdString();
    const QPoint end = panelRightEnd(14);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawnAt(end); }, 30000)) << "the host never drew the item";
    screenshot(u"panel-systray"_s);

    // The primary click comes with its position on the screen.
    click(end.x(), end.y(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clicks.isEmpty(); }, 30000));
    ASSERT_TRUE(clicks.constFirst().has_value());
    EXPECT_NEAR(clicks.constFirst()->x(), end.x(), 40);

    // The secondary click opens our menu through the host; Join is the first entry to choose.
    const auto readTheMenu = [](const QList<test::BusMonitor::Message>& seen) {
        return std::any_of(seen.cbegin(), seen.cend(), [](const test::BusMonitor::Message& message) {
            return message.member == u"GetGroupProperties"_s;
        });
    };
    ASSERT_TRUE(monitor.waitFor(readTheMenu, 30000)) << "the host never read the menu";
    // Even then the host builds its copy of the menu a moment later, which the bus does not show: a
    // right click in that moment opens the panel's own menu, so close that and click again.
    const QDeadlineTimer deadline(60000);
    QSet<xcb_window_t> shown;
    for (;;) {
        const int before = menuBuilds;
        shown = shownMenus();
        click(end.x(), end.y(), 3);
        if (QTest::qWaitFor([&] { return menuBuilds > before; }, 5000))
            break;
        ASSERT_FALSE(deadline.hasExpired()) << "the host never opened the menu";
        keys({u"Escape"_s});
    }
    ASSERT_NO_FATAL_FAILURE(waitUntilMenuShown(shown));
    screenshot(u"panel-systray-menu"_s);
    keys({u"Down"_s, u"Return"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.contains(u"join"_s); }, 30000)) << ran.join(u',').toStdString();
}

// The black-and-white icon stands out from the panel it sits in whatever the desktop prefers: dark
// on a light panel, light on a dark one, each under a light and a dark preference.
TEST_F(PanelTest, TemplateIconTakesThePanelsContrastUnderEitherPreference)
{
    const std::unique_ptr<X11Connection> x11 = X11Connection::open();
    ASSERT_TRUE(x11);
    item->setPanelBackground([&x11](std::optional<QPoint> near) { return X11PanelBackground::read(*x11, near); });
    DesktopAppearance& appearance = DesktopAppearance::instance();
    test::FakeSettingsPortal portal(2u);
    ASSERT_TRUE(portal.isRegistered());

    // The pointer away from the item: under it the host draws a frame of its own around the icon.
    ASSERT_TRUE(run(u"xdotool"_s, {u"mousemove"_s, u"640"_s, u"400"_s}));
    // No title: the icon alone at the panel's right end.
    const MenuBarIcon icon = MenuBarIconProvider().makeMenuBarIcon(at(9, 0), MenuBarIconStyle::monochrome, false, zone);
    item->setIcon(icon);
    item->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }, 30000));

    QScreen* screen = QGuiApplication::primaryScreen();
    const auto panelStrip = [&] { return screen->grabWindow(0, 0, 0, screen->geometry().width(), 28).toImage(); };
    const auto panelLightness = [&] {
        return X11PanelBackground::dominantColor(panelStrip()).value_or(Qt::gray).lightness();
    };
    // How many pixels of the item's end of the panel stand out from the panel's background the
    // readable way (lighter on a dark panel, darker on a light one), and how many the other way: an
    // icon of the wrong contrast, or the previous icon while the host has not taken the new one.
    struct Contrast {
        int readable = 0;
        int wrong = 0;
    };
    const auto contrast = [&](bool darkPanel) {
        const QImage strip = panelStrip();
        const int background = X11PanelBackground::dominantColor(strip).value_or(Qt::gray).lightness();
        Contrast counts;
        for (int y = 2; y < strip.height() - 2; ++y)
            for (int x = strip.width() - 48; x < strip.width(); ++x) {
                const int difference = strip.pixelColor(x, y).lightness() - background;
                counts.readable += (darkPanel ? difference : -difference) > 90;
                counts.wrong += (darkPanel ? -difference : difference) > 40;
            }
        return counts;
    };

    for (const bool darkPanel : {false, true}) {
        ASSERT_TRUE(run(u"xfconf-query"_s, {u"-c"_s, u"xfce4-panel"_s, u"-p"_s, u"/panels/dark-mode"_s, u"-n"_s,
                                            u"-t"_s, u"bool"_s, u"-s"_s, darkPanel ? u"true"_s : u"false"_s}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return darkPanel ? panelLightness() < 100 : panelLightness() > 150; }, 30000))
            << "the panel's lightness stays " << panelLightness();
        for (const uint scheme : {1u, 2u}) {
            portal.change(scheme);
            ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark() == (scheme == 1u); }, 30000));
            // The next title refresh gives the same icon again: the panel's colour is read anew.
            item->setIcon(icon);
            const QString name = u"panel-%1-icon-%2-panel-%3-preference"_s.arg(
                panel, darkPanel ? u"dark"_s : u"light"_s, scheme == 1u ? u"dark"_s : u"light"_s);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    const Contrast now = contrast(darkPanel);
                    return now.readable >= 12 && now.wrong == 0;
                },
                30000))
                << name.toStdString() << ": " << contrast(darkPanel).readable << " pixels stand out as they should, "
                << contrast(darkPanel).wrong << " the wrong way";
            screenshot(name);
        }
    }
}

// Where the meeting list and a meeting's detail open on each host, the status item wired as the
// status item controller wires it. The indicator host never tells where the item is: the list opens
// below the panel at its right end, from the menu's "Open Vantory" as from the hot key. The systray
// host reports the click: the list opens below the panel under it, as far as the screen's edge lets
// it. Either way the list holds the pointer (a click outside closes it) and the detail opens beside
// the list, never under it.
TEST_F(PanelTest, TheListOpensBelowThePanelAtTheItemAndTheDetailBesideIt)
{
    QTemporaryDir folder;
    KeyValueStore defaults(folder.filePath(u"defaults.json"_s));
    SettingsStore store(defaults);
    PanelStatusItem status([] { return VantorySettings(); }, QDBusConnection::sessionBus());
    StatusItemWindows::Config config;
    config.statusAnchor = [&] { return status.anchor(); };
    StatusItemWindows windows(std::move(config));
    MeetingPresenter presenter(store, [&] { return windows.detailAnchor(); }, {});
    StatusItemActions actions;
    actions.togglePopover = [&] { windows.togglePopover(); };
    actions.openMeetingList = [&] { windows.openMeetingList(); };
    status.install(actions);
    // The menu as the item builds it, counted so that a click waits for the host to show it.
    status.item().setMenuProvider([&] {
        ++menuBuilds;
        StatusMenuActions menu;
        menu.openMeetingList = actions.openMeetingList;
        return statusMenuEntries(menu);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.item().host() == StatusItem::Host::panel; }, 30000));
    // The icon and title the controller gives it.
    status.show({at(9, 55), zone, meeting(u"Standup"_s, at(10, 0)), true, MenuBarJoinPill::hidden()});
    if (panel == u"indicator") {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ayatanaLabel(status.item()) == u"Standup 5m"_s; }, 30000))
            << "label shown: " << ayatanaLabel(status.item()).value_or(u"(not listed)"_s).toStdString();
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->availableGeometry().top() > 0; }, 30000))
        << "the panel never reserved its strip";
    const QRect available = screen->availableGeometry();
    MeetingListPopover* popover = windows.popover();

    const QPoint end = panelRightEnd(panel == u"indicator" ? 20 : 14);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawnAt(end); }, 30000)) << "the host never drew the item";
    if (panel == u"indicator") {
        // A click opens the host's menu; under the title, its first command is "Open Vantory". The
        // host may take a moment to list a new item's menu: a click before that opens nothing.
        const QDeadlineTimer deadline(60000);
        QSet<xcb_window_t> shown;
        for (;;) {
            const int before = menuBuilds;
            shown = shownMenus();
            click(end.x(), end.y(), 1);
            if (QTest::qWaitFor([&] { return menuBuilds > before; }, 5000))
                break;
            ASSERT_FALSE(deadline.hasExpired()) << "the host never opened the menu";
            keys({u"Escape"_s});
        }
        ASSERT_NO_FATAL_FAILURE(waitUntilMenuShown(shown));
        keys({u"Down"_s, u"Return"_s});
    } else {
        click(end.x(), end.y(), 1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isVisible(); }, 30000)) << "the list never opened";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    const QRect list = popover->frameGeometry();
    EXPECT_EQ(list.top(), available.top());
    // At the panel's end the list keeps the reminder cards' distance from the screen's edge.
    if (panel == u"indicator")
        EXPECT_EQ(list.right(), available.right() - MeetingListPopover::sideMargin);
    else
        EXPECT_TRUE(list.left() <= end.x() && end.x() <= list.right() + MeetingListPopover::sideMargin);

    presenter.openDetail(test::soonMeeting());
    VantoryPanel* detail = presenter.detailPanel();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(detail));
    EXPECT_FALSE(detail->frameGeometry().intersects(list));
    EXPECT_TRUE(available.contains(detail->frameGeometry()));
    screenshot(u"panel-"_s + panel + u"-list-and-detail"_s, 600);

    // A click outside closes the list (the detail stays), and the next opening finds it again.
    click(available.left() + 40, available.bottom() - 40, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover->isVisible(); }, 30000)) << "a click outside left the list open";
    EXPECT_TRUE(detail->isVisible());
    presenter.closeDetail();
    windows.togglePopover();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isVisible(); }, 30000));
    EXPECT_EQ(popover->frameGeometry(), list);
    windows.closePopover();
}

} // namespace
} // namespace vantory
