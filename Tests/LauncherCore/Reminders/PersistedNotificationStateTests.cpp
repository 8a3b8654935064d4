/*
 * Pins the JSON form of the stored notification state: what is read, what is written, what is
 * refused, and how a record travels through a key-value store. Current states sit under
 * reminderStates; an earlier form, a list of dismissed IDs and a map of snooze ends, is still read
 * and is written beside them. The first three tests work on bytes in memory through fromJson and
 * toJson, while the last goes through a store and its file in a temporary home. A read reports its
 * result as an optional state and an error, so the tests assert the state before they dereference
 * it.
 */
#include "LauncherCore/Reminders/PersistedNotificationState.h"
#include "LauncherCore/Reminders/NotificationStateStore.h"
#include "SharedCore/Iso8601.h"

#include "LauncherCore/Reminders/ReminderPrinters.h"
#include "TestSupport/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using State = MeetingReminderState;
using Outcome = MeetingReminderOutcome;
using Book = MeetingReminderBook;

// The parse result is dereferenced unchecked, so the text must be a valid date in a form the
// parser takes; a fraction of a second is added afterwards with addMSecs.
Instant date(const char16_t* text)
{
    return *Iso8601::parse(QStringView(text));
}

PersistedNotificationState::DecodeResult decode(const char* json)
{
    return PersistedNotificationState::fromJson(QByteArray(json));
}

// Where a meeting is in both forms, reminderStates decides, and the earlier members speak only for
// meetings it does not list. A dismissal in the earlier form carries no outcome, so it is read as
// finished with joined, and it beats a snooze of the same meeting: "c" is in both members and
// comes back finished. A stored pending state leaves no entry, just as if the meeting were not in
// the record.
TEST(PersistedNotificationState, ReadsTheEarlierFormOnlyToFillGaps)
{
    const struct {
        const char* name;
        const char* json;
        Book::States states;
    } cases[] = {
        {"earlier form only",
         R"({"dismissedMeetingIDs": ["a"], "snoozedUntilByMeetingID": {"b": "2025-03-04T10:05:00Z"}})",
         {{u"a"_s, State::finished(Outcome::joined)}, {u"b"_s, State::snoozed(date(u"2025-03-04T10:05:00Z"))}}},
        {"the current state wins over a dismissal",
         R"({"reminderStates": {"a": {"state": "finished", "outcome": "closed"}}, "dismissedMeetingIDs": ["a"]})",
         {{u"a"_s, State::finished(Outcome::closed)}}},
        {"the current state wins over a snooze",
         R"({"reminderStates": {"b": {"state": "presented"}},
             "snoozedUntilByMeetingID": {"b": "2025-03-04T10:05:00Z"}})",
         {{u"b"_s, State::presented()}}},
        {"dismissed beats snoozed in the earlier form",
         R"({"dismissedMeetingIDs": ["c"], "snoozedUntilByMeetingID": {"c": "2025-03-04T10:05:00Z"}})",
         {{u"c"_s, State::finished(Outcome::joined)}}},
        {"a stored pending state is dropped", R"({"reminderStates": {"p": {"state": "pending"}}})", {}},
        {"an empty object", "{}", {}},
        {"null members count as absent", R"({"reminderStates": null, "dismissedMeetingIDs": null})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = decode(c.json);
        ASSERT_TRUE(result.state) << result.error.toStdString();
        EXPECT_EQ(result.state->reminders.states(), c.states);
        // None of the inputs names these two members, so both must come back empty instead of
        // failing the read.
        EXPECT_TRUE(result.state->reminders.autoJoinConsideredMeetingIDs().isEmpty());
        EXPECT_TRUE(result.state->dedupeEntries.isEmpty());
    }
}

TEST(PersistedNotificationState, WritesBothFormsAndReadsItselfBack)
{
    // The 700 ms are there to be lost. Stored dates have whole seconds, cut and not rounded:
    // 10:05:30.700 is written as 10:05:30, and the dedupe date 09:55:00.999 below as 09:55:00.
    const Instant snoozeEnd = date(u"2025-03-04T10:05:30Z").addMSecs(700);
    const PersistedNotificationState state{
        .reminders = Book({{u"x"_s, State::finished(Outcome::autoJoined)},
                           {u"j"_s, State::finished(Outcome::joined)},
                           {u"d"_s, State::finished(Outcome::openedDetail)},
                           {u"y"_s, State::snoozed(snoozeEnd)},
                           {u"e"_s, State::finished(Outcome::expired)},
                           {u"c"_s, State::finished(Outcome::closed)},
                           {u"p"_s, State::presented()}},
                          {u"x"_s, u"z"_s}),
        .dedupeEntries = {{u"in-app-meeting-x-1"_s, date(u"2025-03-04T09:55:00Z").addMSecs(999)}},
    };
    const QJsonObject written = QJsonDocument::fromJson(state.toJson()).object();
    // Of the five finished meetings, those joined, joined automatically or opened in detail count
    // as dismissed in the earlier form. "e" (expired) and "c" (closed) are left out and appear
    // only under reminderStates. The IDs come out sorted, not in the order given above.
    EXPECT_EQ(written.value(u"dismissedMeetingIDs"_s).toArray(), (QJsonArray{u"d"_s, u"j"_s, u"x"_s}));
    EXPECT_EQ(written.value(u"snoozedUntilByMeetingID"_s).toObject(),
              (QJsonObject{{u"y"_s, u"2025-03-04T10:05:30Z"_s}}));
    EXPECT_EQ(written.value(u"reminderStates"_s).toObject().value(u"e"_s).toObject(),
              (QJsonObject{{u"state"_s, u"finished"_s}, {u"outcome"_s, u"expired"_s}}));
    // All seven meetings are here, including the four that the earlier form repeats.
    EXPECT_EQ(written.value(u"reminderStates"_s).toObject().size(), 7);
    EXPECT_EQ(written.value(u"autoJoinConsideredMeetingIDs"_s).toArray(), (QJsonArray{u"x"_s, u"z"_s}));
    EXPECT_EQ(written.value(u"dedupeEntries"_s).toObject(),
              (QJsonObject{{u"in-app-meeting-x-1"_s, u"2025-03-04T09:55:00Z"_s}}));

    // Read back, the dates have lost their fractions and nothing else has changed.
    const auto read = PersistedNotificationState::fromJson(state.toJson());
    ASSERT_TRUE(read.state) << read.error.toStdString();
    // Comparing with the state as given would fail on the cut fractions, so the snooze end and the
    // dedupe date are replaced by their whole seconds. "x" must still be autoJoined: its place in
    // the dismissed list would read as joined, but its current state wins.
    PersistedNotificationState expected = state;
    expected.reminders = Book({{u"x"_s, State::finished(Outcome::autoJoined)},
                               {u"j"_s, State::finished(Outcome::joined)},
                               {u"d"_s, State::finished(Outcome::openedDetail)},
                               {u"y"_s, State::snoozed(date(u"2025-03-04T10:05:30Z"))},
                               {u"e"_s, State::finished(Outcome::expired)},
                               {u"c"_s, State::finished(Outcome::closed)},
                               {u"p"_s, State::presented()}},
                              {u"x"_s, u"z"_s});
    expected.dedupeEntries = {{u"in-app-meeting-x-1"_s, date(u"2025-03-04T09:55:00Z")}};
    EXPECT_EQ(*read.state, expected);
}

// One bad member spoils the whole record, even where the rest could be read, as in ["a", 1]. A
// date with a fraction, 10:05:30.7, is refused too, so the writer has to cut fractions for its own
// records to stay readable.
TEST(PersistedNotificationState, UnreadableRecordsFailWhole)
{
    const char* cases[] = {
        "",
        "[]",
        "not json",
        R"({"reminderStates": {"a": {"state": "dozing"}}})",
        R"({"reminderStates": {"a": {"state": "snoozed"}}})",
        R"({"reminderStates": {"a": {"state": "finished", "outcome": "ignored"}}})",
        R"({"reminderStates": {"a": {}}})",
        R"({"reminderStates": []})",
        R"({"autoJoinConsideredMeetingIDs": "a"})",
        R"({"autoJoinConsideredMeetingIDs": ["a", 1]})",
        R"({"dedupeEntries": {"k": "2025-03-04T10:05:30.7Z"}})",
        R"({"dedupeEntries": {"k": 1741082730}})",
        R"({"dismissedMeetingIDs": {"a": true}})",
        R"({"snoozedUntilByMeetingID": {"b": "tomorrow"}})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        const auto result = decode(json);
        EXPECT_FALSE(result.state);
        EXPECT_FALSE(result.error.isEmpty());
    }
}

TEST(NotificationStateStore, LoadsSavesAndReplacesACorruptRecord)
{
    // Declared before the store whose path it supplies, so it is destroyed after it.
    test::TemporaryHome home;
    KeyValueStore store(home.configHome() + u"/Vantory/defaults.json"_s);
    const QString key = QString::fromUtf16(NotificationStateStore::key);
    EXPECT_EQ(key, u"vantory.notificationState"_s);

    // Nothing stored: nothing loaded, no error.
    const auto nothing = NotificationStateStore::load(store);
    // An absent record and a corrupt one both give no state; the error tells them apart.
    EXPECT_FALSE(nothing.state);
    EXPECT_FALSE(nothing.error);

    // A corrupt record: no state and the reason; it stays until the next save replaces it.
    ASSERT_FALSE(store.set(key, QByteArray("{\"reminderStates\": 3}")));
    const auto corrupt = NotificationStateStore::load(store);
    EXPECT_FALSE(corrupt.state);
    EXPECT_TRUE(corrupt.error);
    EXPECT_EQ(store.data(key), QByteArray("{\"reminderStates\": 3}"));

    // Text where load expects bytes is an error, not the same as nothing stored. The result of set
    // and save tests true on failure, hence ASSERT_FALSE around both.
    ASSERT_FALSE(store.set(key, u"a text, not data"_s));
    EXPECT_TRUE(NotificationStateStore::load(store).error);

    // The dates have whole seconds, so the state can compare equal after the round trip.
    const PersistedNotificationState state{
        .reminders = Book({{u"m"_s, State::snoozed(date(u"2025-03-04T10:05:30Z"))}}, {u"n"_s}),
        .dedupeEntries = {{u"k"_s, date(u"2025-03-04T09:55:00Z")}},
    };
    ASSERT_FALSE(NotificationStateStore::save(state, store));
    // A fresh store reads the file again.
    const KeyValueStore reopened(store.filePath());
    const auto loaded = NotificationStateStore::load(reopened);
    EXPECT_FALSE(loaded.error);
    // Compares the optional as a whole, so a missing state fails here without being dereferenced.
    EXPECT_EQ(loaded.state, state);
}

} // namespace
} // namespace vantory
