/*
 * Checks the parts behind the stack of reminder cards: the order of the cards, the size of the
 * panel for a number of cards, and the status text for a start time. The three are tested apart,
 * each as a calculation on the values passed in. The current time and the join counts are
 * arguments too, so no clock or stored history affects the results.
 */
#include "LauncherCore/Reminders/ReminderCardStatus.h"
#include "LauncherCore/Reminders/ReminderStackLayout.h"
#include "LauncherCore/Reminders/ReminderStackModel.h"
#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

#include <QHash>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Card = ReminderStackModel::Card;

// The common start time. Cases shift it by seconds for the order and by milliseconds for the
// status.
const Instant ten = *Iso8601::parse(u"2025-03-04T10:00:00Z");

// Cards with the default title and the same start tie on both, which leaves the key, built from
// the id, to decide. The end is always 30 minutes after the start.
Card card(const char* id, Instant start, const char* title = "Sync")
{
    return Card::calendar(Meeting({.id = QString::fromUtf8(id),
                                   .title = QString::fromUtf8(title),
                                   .startDate = start,
                                   .endDate = start.addSecs(1800)}));
}

QStringList keysOf(const QList<Card>& cards)
{
    QStringList keys;
    for (const Card& c : cards)
        keys.append(c.key);
    return keys;
}

TEST(ReminderStackModel, CardsOfAMeeting)
{
    const Card a = card("E1-1", ten);
    const Card b = card("E1-1", ten);
    // The key comes from the meeting and is the same for both cards, while the id belongs to the
    // single card. Equality covers the id, so two cards of one meeting are unequal.
    EXPECT_EQ(a.key, u"calendar-E1-1"_s);
    EXPECT_EQ(a.meeting().id(), u"E1-1"_s);
    // Each card is made with its own identifier, so a replaced card differs from the one it replaces.
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b);
}

// Each case ties on the earlier rules, so that the named one decides. Titles compare by code
// point: "Zulu" comes before "beta" because Z is 0x5A and b is 0x62.
TEST(ReminderStackModel, OrderedByJoinsThenStartTitleAndKey)
{
    // A title that is not in the hash counts as 0 joins, so only "Often" ranks above the rest.
    const QHash<QString, qint64> joins{{u"Often"_s, 3}};
    const auto joinCount = [&](const Meeting& m) { return joins.value(m.title()); };
    const struct {
        const char* name;
        QList<Card> cards;
        QStringList keys;
    } cases[] = {
        {"the joined-more meeting first, though it starts later",
         {card("soon", ten), card("later", ten.addSecs(600), "Often")},
         {u"calendar-later"_s, u"calendar-soon"_s}},
        {"equal counts: the earlier start",
         {card("b", ten.addSecs(60)), card("a", ten)},
         {u"calendar-a"_s, u"calendar-b"_s}},
        {"equal starts: by title",
         {card("1", ten, "Design"), card("2", ten, "Budget")},
         {u"calendar-2"_s, u"calendar-1"_s}},
        {"equal titles: by key", {card("z", ten), card("y", ten)}, {u"calendar-y"_s, u"calendar-z"_s}},
        {"titles in code-point order, not by case",
         {card("1", ten, "beta"), card("2", ten, "Zulu")},
         {u"calendar-2"_s, u"calendar-1"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysOf(ReminderStackModel::ordered(c.cards, joinCount)), c.keys);
    }
}

TEST(ReminderStackModel, CountsEachKeyOnceTakingTheLarger)
{
    // Two cards share a key; the count is asked once per card and the larger one ranks both.
    QList<Card> cards{card("x", ten.addSecs(60), "Rare"), card("y", ten), card("x", ten.addSecs(120), "Often")};
    // Counts the calls, to show that the sort asks once per card and not once per comparison.
    int asked = 0;
    const auto joinCount = [&](const Meeting& m) -> qint64 {
        ++asked;
        return m.title() == u"Often" ? 2 : 0;
    };
    const QList<Card> sorted = ReminderStackModel::ordered(cards, joinCount);
    EXPECT_EQ(asked, 3);
    // "x" gets max(0, 2) = 2 and "y" has 0, so both "x" cards precede "y" although "y" starts
    // first.
    EXPECT_EQ(keysOf(sorted), (QStringList{u"calendar-x"_s, u"calendar-x"_s, u"calendar-y"_s}));
    // Both "x" cards rank with 2, so the start decides between them: "Rare" at 10:01 before
    // "Often" at 10:02, whatever their own counts.
    EXPECT_EQ(sorted[0].meeting().title(), u"Rare"_s);
}

// The expanded heights fit 76 per card and 8 between cards: 3 * 76 + 2 * 8 = 244. Collapsed, each
// further card adds 7, for two cards at most, so 3 and 5 cards both give 90. The tip adds 42 when
// the stack is expanded or has one card, and nothing to a collapsed stack of three. With no cards
// the content is 0 high, yet the panel keeps its 404 width and 32 of extra height.
TEST(ReminderStackLayout, Sizes)
{
    const struct {
        qsizetype count;
        bool expanded, showsTip;
        qreal height;
    } cases[] = {
        {0, false, false, 0},  {0, true, true, 0},    {1, false, false, 76}, {1, false, true, 118},
        {3, true, false, 244}, {3, true, true, 286},  {3, false, false, 90}, {3, false, true, 90},
        {5, false, false, 90}, {2, false, false, 83},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " expanded " << c.expanded << " tip " << c.showsTip);
        EXPECT_EQ(ReminderStackLayout::contentHeight(c.count, c.expanded, c.showsTip), c.height);
        EXPECT_EQ(ReminderStackLayout::panelSize(c.count, c.expanded, c.showsTip), QSizeF(404, c.height + 32));
    }
}

// More than 30 s ahead is upcoming, with minutes rounded up: 59 min and 1 ms gives 60, shown as "1
// hr". From 30 s before the start until just short of a minute after it the card says "Starting
// now". After that minutes are rounded down, so 119 s is still 1 minute ago.
TEST(ReminderCardStatus, StateAndText)
{
    using Kind = ReminderCardStatus::Kind;
    const struct {
        qint64 msBeforeStart;
        Kind kind;
        qint64 minutes;
        const char16_t* text;
    } cases[] = {
        {31'000, Kind::upcoming, 1, u"In 1 min"},
        {30'001, Kind::upcoming, 1, u"In 1 min"},
        {30'000, Kind::startingNow, 0, u"Starting now"},
        {0, Kind::startingNow, 0, u"Starting now"},
        {-59'000, Kind::startingNow, 0, u"Starting now"},
        {-60'000, Kind::started, 1, u"Started 1 min ago"},
        {-119'000, Kind::started, 1, u"Started 1 min ago"},
        {-120'000, Kind::started, 2, u"Started 2 min ago"},
        {59 * 60'000, Kind::upcoming, 59, u"In 59 min"},
        {59 * 60'000 + 1, Kind::upcoming, 60, u"In 1 hr"},
        {61 * 60'000, Kind::upcoming, 61, u"In 1 hr 1 min"},
        {125 * 60'000, Kind::upcoming, 125, u"In 2 hr 5 min"},
        {120 * 60'000, Kind::upcoming, 120, u"In 2 hr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msBeforeStart);
        // The second argument is the current time. Subtracting the offset puts it before the start
        // for a positive value and after it for a negative one.
        const ReminderCardStatus status(ten, ten.addMSecs(-c.msBeforeStart));
        EXPECT_EQ(status.kind(), c.kind);
        EXPECT_EQ(status.minutes(), c.minutes);
        EXPECT_EQ(status.text(), QString::fromUtf16(c.text));
    }
}

} // namespace
} // namespace vantory
