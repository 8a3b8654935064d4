/*
 * Checks the popup menus that ReminderActionMenu builds from a list of items. makeMenu is tested
 * without a window: its actions are triggered directly, and counters captured by the commands tell
 * which one ran. show is tested on screen, where the menu deletes itself after closing, so those
 * tests watch it through a QPointer and never own it. The last test reads the icons' pixels and
 * saves a screenshot of each menu.
 */
#include "Vantory/Notifications/ReminderActionMenu.h"

#include "TestSupport/Screenshots.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Item = ReminderActionMenu::Item;

TEST(ReminderActionMenu, CommandsAndSeparatorsInOrder)
{
    int snoozed = 0, joined = 0;
    // The commands capture the counters by reference, so the counters are declared first and
    // outlive the menu.
    const std::unique_ptr<QMenu> menu(ReminderActionMenu::makeMenu({
        Item::command(u"Snooze"_s, u"alarm-symbolic"_s, [&] { ++snoozed; }),
        Item::separator(),
        Item::command(u"Q&A with R&D"_s, std::nullopt, [&] { ++joined; }),
    }));
    const QList<QAction*> actions = menu->actions();
    // Fatal, because the indexing below needs all three actions to exist.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_FALSE(actions[0]->isSeparator());
    EXPECT_TRUE(actions[1]->isSeparator());
    // "&" is shown as itself, not taken as a mnemonic.
    EXPECT_EQ(actions[2]->text(), u"Q&&A with R&&D"_s);
    // Qt derives an unset icon text from the text with mnemonic markers resolved, so each doubled
    // ampersand comes back as one.
    EXPECT_EQ(actions[2]->iconText(), u"Q&A with R&D"_s);
    EXPECT_FALSE(menu->activeAction());

    actions[0]->trigger();
    EXPECT_EQ(snoozed, 1);
    EXPECT_EQ(joined, 0);
    actions[2]->trigger();
    EXPECT_EQ(joined, 1);
    EXPECT_EQ(snoozed, 1);
}

TEST(ReminderActionMenu, ShowPopsUpAndGoesAwayWhenClosed)
{
    int chosen = 0;
    QPointer<QMenu> menu =
        ReminderActionMenu::show({Item::command(u"Open"_s, std::nullopt, [&] { ++chosen; })}, QPoint(40, 40));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(menu->activeAction());

    // Choosing the entry runs it once and closes the menu, which deletes itself.
    const QRect entry = menu->actionGeometry(menu->actions().constFirst());
    QTest::mouseClick(menu, Qt::LeftButton, {}, entry.center());
    EXPECT_EQ(chosen, 1);
    // The deletion arrives through the event loop, so the test has to spin it rather than look at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isNull(); }));
    // Counted again after the event loop has run, which would expose a second, late delivery of
    // the same click.
    EXPECT_EQ(chosen, 1);
}

// The cards' menus draw our own glyphs, whatever icon theme the desktop has (often none of these
// names), in the menu's text colour: the check mark at the default snooze length, the details and
// dismiss symbols. An entry without a symbol shows none.
TEST(ReminderActionMenu, SymbolsAreOurOwnGlyphsInTheMenusTextColour)
{
    const QList<Item> snooze{
        Item::command(u"1 minute"_s, u"checkmark"_s, [] {}),
        Item::command(u"2 minutes"_s, std::nullopt, [] {}),
        Item::command(u"5 minutes"_s, std::nullopt, [] {}),
    };
    const QList<Item> more{
        Item::command(u"Show Details"_s, u"info.circle"_s, [] {}),
        Item::separator(),
        Item::command(u"Dismiss"_s, u"xmark"_s, [] {}),
    };
    for (const auto& [name, items] :
         {std::pair(u"reminder-snooze-menu"_s, snooze), std::pair(u"reminder-more-menu"_s, more)}) {
        QPointer<QMenu> menu = ReminderActionMenu::show(items, QPoint(40, 40));
        ASSERT_TRUE(menu);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QColor text = menu->palette().color(QPalette::WindowText);
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            SCOPED_TRACE(action->text().toStdString());
            // "1 minute" does not end in "minutes", so the checked entry counts as having a symbol
            // while "2 minutes" and "5 minutes" do not.
            const bool hasSymbol = !action->text().endsWith(u"minutes"_s);
            ASSERT_EQ(!action->icon().isNull(), hasSymbol);
            if (!hasSymbol)
                continue;
            const QImage glyph = action->icon().pixmap(QSize(16, 16)).toImage();
            int inked = 0;
            for (int y = 0; y < glyph.height(); ++y)
                for (int x = 0; x < glyph.width(); ++x) {
                    const QColor pixel = glyph.pixelColor(x, y);
                    // A pixel counts when it is more than half opaque and each channel is within 7
                    // of the text colour; faint antialiased edges are left out.
                    inked += pixel.alpha() > 128 && qAbs(pixel.red() - text.red()) < 8
                             && qAbs(pixel.green() - text.green()) < 8 && qAbs(pixel.blue() - text.blue()) < 8;
                }
            EXPECT_GT(inked, 8);
        }
        EXPECT_FALSE(test::saveScreenshot(menu->grab().toImage(), name).isEmpty());
        menu->close();
    }
}

} // namespace
} // namespace vantory
