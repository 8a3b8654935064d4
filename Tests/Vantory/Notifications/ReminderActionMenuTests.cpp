#include "Vantory/Notifications/ReminderActionMenu.h"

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
    const std::unique_ptr<QMenu> menu(ReminderActionMenu::makeMenu({
        Item::command(u"Snooze"_s, u"alarm-symbolic"_s, [&] { ++snoozed; }),
        Item::separator(),
        Item::command(u"Q&A with R&D"_s, std::nullopt, [&] { ++joined; }),
    }));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_FALSE(actions[0]->isSeparator());
    EXPECT_TRUE(actions[1]->isSeparator());
    // "&" is shown as itself, not taken as a mnemonic.
    EXPECT_EQ(actions[2]->text(), u"Q&&A with R&&D"_s);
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isNull(); }));
    EXPECT_EQ(chosen, 1);
}

} // namespace
} // namespace vantory
