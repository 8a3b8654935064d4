/*
 * Checks the book that maps meeting identifiers to reminder states and, beside them, holds the set
 * of meetings already considered for auto-join. Events go in through apply, which returns the
 * resulting state and stores it unless it is pending; a missing entry therefore means pending. The
 * remaining tests cover the auto-join answers drawn from both collections, merging and pruning,
 * and the JSON form of the states.
 */
#include "LauncherCore/Reminders/MeetingReminderBook.h"
#include "SharedCore/Iso8601.h"

#include "LauncherCore/Reminders/ReminderPrinters.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Book = MeetingReminderBook;
using State = MeetingReminderState;
using Event = MeetingReminderEvent;
using Outcome = MeetingReminderOutcome;

const Instant d = *Iso8601::parse(u"2025-03-04T09:30:00Z");

// Malformed text or a top-level array gives an empty object here, not an error, so a typo in a
// literal shows up as missing keys.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(MeetingReminderBook, UnknownMeetingsArePendingAndPendingIsNeverStored)
{
    Book book;
    EXPECT_EQ(book.state(u"never-seen"_s), State::pending());
    // Closing a card that was never presented leaves the meeting pending, and the lookup must not
    // create an entry either.
    EXPECT_EQ(book.apply(Event::cardClosed(), u"never-seen"_s), State::pending());
    EXPECT_TRUE(book.states().isEmpty());

    EXPECT_EQ(book.apply(Event::cardPresented(), u"m"_s), State::presented());
    EXPECT_EQ(book.apply(Event::cardTimedOut(), u"m"_s), State::finished(Outcome::expired));
    // The later state replaces the earlier one; no history is kept.
    EXPECT_EQ(book.states(), (Book::States{{u"m"_s, State::finished(Outcome::expired)}}));

    // Built from a map holding a pending entry: it is left out, and the book equals one without it.
    const Book withPending({{u"a"_s, State::pending()}, {u"b"_s, State::snoozed(d)}}, {u"c"_s});
    const Book without({{u"b"_s, State::snoozed(d)}}, {u"c"_s});
    EXPECT_EQ(withPending.states().keys(), QStringList{u"b"_s});
    EXPECT_EQ(withPending, without);
    // Equality covers the considered set too, so the same states without "c" make a different
    // book.
    EXPECT_NE(without, Book({{u"b"_s, State::snoozed(d)}}));
}

TEST(MeetingReminderBook, JoinedAndAutoJoin)
{
    const Book book({{u"joined"_s, State::finished(Outcome::joined)},
                     {u"auto"_s, State::finished(Outcome::autoJoined)},
                     {u"detail"_s, State::finished(Outcome::openedDetail)},
                     {u"closed"_s, State::finished(Outcome::closed)},
                     {u"expired"_s, State::finished(Outcome::expired)},
                     {u"snoozed"_s, State::snoozed(d)},
                     {u"consideredClosed"_s, State::finished(Outcome::closed)}},
                    {u"considered"_s, u"consideredClosed"_s});
    // Either source is enough to refuse auto-join: a finished state of joined, autoJoined or
    // openedDetail, or membership in the considered set. "closed" alone allows it, while
    // "consideredClosed" does not.
    const struct {
        const char16_t* id;
        bool isJoined, allowsAutoJoin;
    } cases[] = {
        {u"joined", true, false},  {u"auto", true, false},        {u"detail", false, false},
        {u"closed", false, true},  {u"expired", false, true},     {u"snoozed", false, true},
        {u"unknown", false, true}, {u"considered", false, false}, {u"consideredClosed", false, false},
    };
    for (const auto& c : cases) {
        const QString id = QString::fromUtf16(c.id);
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(book.isJoined(id), c.isJoined);
        EXPECT_EQ(book.allowsAutoJoin(id), c.allowsAutoJoin);
    }
}

TEST(MeetingReminderBook, MarkMergeAndRetain)
{
    Book book({{u"both"_s, State::presented()}, {u"mine"_s, State::snoozed(d)}}, {u"x"_s});
    // Marking adds to the set, so the repeated "y" counts once and the earlier "x" stays.
    book.markAutoJoinConsidered(QStringList{u"y"_s, u"y"_s});
    book.markAutoJoinConsidered(QSet<QString>{u"z"_s});
    EXPECT_EQ(book.autoJoinConsideredMeetingIDs(), (QSet<QString>{u"x"_s, u"y"_s, u"z"_s}));

    const Book restored(
        {{u"both"_s, State::finished(Outcome::joined)}, {u"theirs"_s, State::finished(Outcome::closed)}}, {u"w"_s});
    // For "both" the book's own presented state wins over the restored joined one; just the
    // missing "theirs" is taken over. The considered sets are united.
    book.mergeMissing(restored);
    EXPECT_EQ(book, Book({{u"both"_s, State::presented()},
                          {u"mine"_s, State::snoozed(d)},
                          {u"theirs"_s, State::finished(Outcome::closed)}},
                         {u"w"_s, u"x"_s, u"y"_s, u"z"_s}));

    Book kept = book;
    // Prunes states and considered identifiers by the same set. "elsewhere" is in neither, and
    // keeping it must not add it.
    kept.retainOnly({u"mine"_s, u"x"_s, u"elsewhere"_s});
    EXPECT_EQ(kept, Book({{u"mine"_s, State::snoozed(d)}}, {u"x"_s}));

    // An empty set means keep nothing, not keep everything.
    book.retainOnly({});
    EXPECT_EQ(book, Book());
}

TEST(MeetingReminderBook, StatesJson)
{
    const Book::States states{{u"a"_s, State::finished(Outcome::autoJoined)}, {u"b"_s, State::snoozed(d)}};
    const QJsonObject expected = json(
        R"({"a":{"state":"finished","outcome":"autoJoined"},"b":{"state":"snoozed","until":"2025-03-04T09:30:00Z"}})");
    EXPECT_EQ(Book::statesToJson(states), expected);
    EXPECT_EQ(Book::statesFromJson(expected).states, states);

    // A stored pending state reads back as written; the book then drops it.
    const Book::StatesDecodeResult withPending = Book::statesFromJson(json(R"({"p":{"state":"pending"}})"));
    // Asserted because the optional is dereferenced below.
    ASSERT_TRUE(withPending.states);
    // The fallback value is presented, so a dropped entry could not pass for a stored pending one.
    EXPECT_EQ(withPending.states->value(u"p"_s, State::presented()), State::pending());
    EXPECT_TRUE(Book(*withPending.states).states().isEmpty());

    // An empty object is a valid, empty map, distinct from the nullopt of a failed decode.
    EXPECT_EQ(Book::statesFromJson(json("{}")).states, Book::States());

    // One bad state fails the whole value, and the error says whose it was.
    const Book::StatesDecodeResult bad =
        Book::statesFromJson(json(R"({"a":{"state":"presented"},"meeting-7":{"state":"finished"}})"));
    // The entry for "a" is valid but is not returned on its own; "meeting-7" fails because a
    // finished state needs an outcome.
    EXPECT_EQ(bad.states, std::nullopt);
    EXPECT_TRUE(bad.error.contains(u"meeting-7"_s)) << bad.error.toStdString();
    EXPECT_EQ(Book::statesFromJson(QJsonValue(QJsonArray())).states, std::nullopt);
}

} // namespace
} // namespace vantory
