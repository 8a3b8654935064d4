/*
 * Checks that statusMenuEntries turns a set of callbacks into menu rows in a fixed order. Each
 * callback writes its own word into one shared list, so running the rows shows which title leads
 * to which callback. The update callback starts out empty and is filled in for a second pass.
 */
#include "Vantory/MenuBar/StatusMenu.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

QStringList titles(const QList<StatusMenuEntry>& entries)
{
    QStringList lines;
    for (const StatusMenuEntry& entry : entries)
        lines.append(entry.kind == StatusMenuEntry::Kind::separator ? u"-"_s : entry.title);
    return lines;
}

TEST(StatusMenu, EntriesInOrderWithTheUpdateEntryOnlyWhenThereIsAnAction)
{
    QStringList ran;
    StatusMenuActions actions{
        .openMeetingList = [&] { ran.append(u"open"_s); },
        .refresh = [&] { ran.append(u"refresh"_s); },
        .showSettings = [&] { ran.append(u"settings"_s); },
        .showAbout = [&] { ran.append(u"about"_s); },
        .checkForUpdates = {},
        .quit = [&] { ran.append(u"quit"_s); },
    };
    const QList<StatusMenuEntry> withoutUpdates = statusMenuEntries(actions);
    EXPECT_EQ(titles(withoutUpdates), (QStringList{u"Open Vantory"_s, u"Refresh"_s, u"-"_s, u"Settings…"_s,
                                                   u"About Vantory"_s, u"-"_s, u"Quit Vantory"_s}));
    // Separators have no action to run, so 7 rows with 2 separators leave 5 words in `ran`.
    for (const StatusMenuEntry& entry : withoutUpdates)
        if (entry.action)
            entry.action();
    EXPECT_EQ(ran, (QStringList{u"open"_s, u"refresh"_s, u"settings"_s, u"about"_s, u"quit"_s}));

    actions.checkForUpdates = [&] { ran.append(u"updates"_s); };
    const QList<StatusMenuEntry> withUpdates = statusMenuEntries(actions);
    // A wrong count has to stop the test, because the next lines index row 5, where the separator
    // stood without updates.
    ASSERT_EQ(withUpdates.size(), 8);
    EXPECT_EQ(withUpdates[5].title, u"Check for Updates…"_s);
    withUpdates[5].action();
    EXPECT_EQ(ran.last(), u"updates"_s);
}

} // namespace
} // namespace vantory
