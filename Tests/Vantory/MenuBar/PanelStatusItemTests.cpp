#include "Vantory/MenuBar/PanelStatusItem.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTime>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

const QTimeZone berlin("Europe/Berlin");

Instant at(int hour, int minute)
{
    return Instant::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(hour, minute), berlin));
}

QStringList titles(const QList<StatusMenuEntry>& entries)
{
    QStringList lines;
    for (const StatusMenuEntry& entry : entries)
        lines.append(entry.kind == StatusMenuEntry::Kind::separator ? u"-"_s : entry.title);
    return lines;
}

// What the status item controller hands over becomes icon, title, pill and menu; without a bus the
// item is a tray icon.
TEST(PanelStatusItem, ContentBecomesIconTitlePillAndMenu)
{
    VantorySettings settings;
    settings.menuBar.showsWeekdayInIcon = true;
    PanelStatusItem status([&] { return settings; }, std::nullopt);
    QStringList ran;
    status.install({
        .togglePopover = [&] { ran.append(u"toggle"_s); },
        .openMeetingList = [&] { ran.append(u"open"_s); },
        .joinShownMeeting = [&] { ran.append(u"join"_s); },
        .refresh = [&] { ran.append(u"refresh"_s); },
        .showSettings = [&] { ran.append(u"settings"_s); },
        .showAbout = [&] { ran.append(u"about"_s); },
        .checkForUpdates = {},
        .quit = [&] { ran.append(u"quit"_s); },
        .foundNoPlace = {},
        .foundPlace = {},
    });
    EXPECT_EQ(status.item().host(), StatusItem::Host::tray);

    const Meeting standup({.id = u"m1"_s, .title = u"Standup"_s, .startDate = at(10, 0), .endDate = at(10, 30)});
    status.show({at(9, 55), berlin, standup, true, MenuBarJoinPill::hidden()});
    ASSERT_TRUE(status.item().icon().has_value());
    EXPECT_EQ(status.item().icon()->weekday(), u"WED"_s);
    EXPECT_EQ(status.item().icon()->day(), u"5"_s);
    EXPECT_EQ(status.item().title(), u" Standup 5m"_s);
    EXPECT_EQ(titles(status.item().menuEntries()),
              (QStringList{u"Standup 5m"_s, u"-"_s, u"Open Vantory"_s, u"Refresh"_s, u"-"_s, u"Settings…"_s,
                           u"About Vantory"_s, u"-"_s, u"Quit Vantory"_s}));

    // The tray's own menu shows no key beside an entry: none would reach it.
    ASSERT_TRUE(status.item().trayIcon() && status.item().trayIcon()->contextMenu());
    QStringList trayTexts;
    for (const QAction* action : status.item().trayIcon()->contextMenu()->actions())
        if (!action->isSeparator())
            trayTexts << action->text()
                             + (action->shortcut().isEmpty() ? QString()
                                                             : u" ["_s + action->shortcut().toString() + u']');
    EXPECT_EQ(trayTexts,
              (QStringList{u"Open Vantory"_s, u"Refresh"_s, u"Settings…"_s, u"About Vantory"_s, u"Quit Vantory"_s}));

    // No host draws a pill beside the title: " now" stays to say the meeting is on.
    status.show({at(10, 1), berlin, standup, true, MenuBarJoinPill::join(u"m1"_s)});
    EXPECT_EQ(status.item().title(), u" Standup now"_s);
    const QList<StatusMenuEntry> entries = status.item().menuEntries();
    ASSERT_EQ(entries[1].title, u"Join"_s);
    entries[1].action();
    entries[3].action();
    entries[4].action();
    status.item().onClick(std::nullopt);
    // "Open Vantory" opens the list; only a click on the item toggles it.
    EXPECT_EQ(ran, (QStringList{u"join"_s, u"open"_s, u"refresh"_s, u"toggle"_s}));

    // "Show next meeting" off: the icon alone.
    status.show({at(10, 1), berlin, standup, false, MenuBarJoinPill::hidden()});
    EXPECT_EQ(status.item().title(), u""_s);
    EXPECT_EQ(status.item().accessibilityText(), u"Vantory"_s);
}

// A title's line breaks reach neither the label nor the tool tip nor the menu's first entry.
TEST(PanelStatusItem, TitlesWithLineBreaksShowOnOneLine)
{
    PanelStatusItem status([] { return VantorySettings(); }, std::nullopt);
    status.install({});
    const Meeting standup(
        {.id = u"m1"_s, .title = u"Standup\nDaily\r\nOps"_s, .startDate = at(10, 0), .endDate = at(10, 30)});
    status.show({at(9, 55), berlin, standup, true, MenuBarJoinPill::hidden()});
    EXPECT_EQ(status.item().label(), u"Standup Daily  Ops 5m"_s);
    EXPECT_EQ(status.item().accessibilityText(), u"Vantory, Standup Daily  Ops 5m"_s);
    ASSERT_NE(status.item().trayIcon(), nullptr);
    EXPECT_FALSE(status.item().trayIcon()->toolTip().contains(u"<br"_s))
        << status.item().trayIcon()->toolTip().toStdString();
    EXPECT_EQ(status.item().menuEntries().value(0).title, u"Standup Daily  Ops 5m"_s);
}

// Panel hosts tell where the item was clicked and nothing else of its place: popups open there.
TEST(PanelStatusItem, TheLastClickIsWherePopupsAnchor)
{
    PanelStatusItem status([] { return VantorySettings(); }, std::nullopt);
    int toggles = 0;
    StatusItemActions actions;
    actions.togglePopover = [&] { ++toggles; };
    status.install(actions);
    // Offscreen the tray reports no geometry: the end of the panel until a host tells more.
    EXPECT_EQ(status.anchor(), PanelStatusItem::primaryWorkAreaCorner());
    status.item().onClick(QPoint(1200, 12));
    EXPECT_EQ(status.anchor(), QRect(1200, 12, 1, 1));
    // A click without a position keeps the last one.
    status.item().onClick(std::nullopt);
    EXPECT_EQ(status.anchor(), QRect(1200, 12, 1, 1));
    EXPECT_EQ(toggles, 2);
}

// Where the item most likely is when no host says: just outside the available area, at the far end
// of the panel that cuts it.
TEST(PanelStatusItem, WithoutAReportedPlaceTheItemIsAtThePanelsFarEnd)
{
    const QRect screen(0, 0, 1280, 800);
    struct Case {
        const char* name;
        QRect screen;
        QRect available;
        QRect expected;
    };
    const Case cases[] = {
        {"a top panel: its right end", screen, QRect(0, 28, 1280, 772), QRect(1279, 27, 1, 1)},
        {"a bottom panel: its right end", screen, QRect(0, 0, 1280, 760), QRect(1279, 760, 1, 1)},
        {"a left panel: its lower end", screen, QRect(48, 0, 1232, 800), QRect(47, 799, 1, 1)},
        {"a right panel: its lower end", screen, QRect(0, 0, 1232, 800), QRect(1232, 799, 1, 1)},
        {"top and bottom panels: the top one", screen, QRect(0, 28, 1280, 732), QRect(1279, 27, 1, 1)},
        {"no panel: the top right", screen, screen, QRect(1279, -1, 1, 1)},
        {"a second screen", QRect(1280, 0, 1024, 600), QRect(1280, 30, 1024, 570), QRect(2303, 29, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelStatusItem::workAreaCorner(c.screen, c.available), c.expected) << c.name;
}

} // namespace
} // namespace vantory
