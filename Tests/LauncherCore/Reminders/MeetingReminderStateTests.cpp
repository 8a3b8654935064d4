/*
 * Checks the state of a single meeting's reminder: how events move it on, which flags follow from
 * it, and how it is written to and read from JSON. A transition returns a new state and leaves the
 * old one unchanged, so a caller has to keep the result. Reading is strict about the values a
 * state needs: decoding gives either a state or a non-empty error. The tables pair each input with
 * its full expected result, so a new state, event or outcome calls for new rows or columns.
 */
#include "LauncherCore/Reminders/MeetingReminderState.h"
#include "SharedCore/Iso8601.h"

#include "LauncherCore/Reminders/ReminderPrinters.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace vantory {
namespace {

using State = MeetingReminderState;
using Event = MeetingReminderEvent;
using Outcome = MeetingReminderOutcome;

const Instant d = *Iso8601::parse(u"2025-03-04T09:30:00Z");
// Differs from d so that a test can tell a new snooze time from the one already held.
const Instant e = *Iso8601::parse(u"2025-03-04T09:45:00Z");

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(MeetingReminderState, EveryTransition)
{
    // The position in this array is the column in the table below, so the two must be reordered or
    // extended together.
    const Event events[] = {Event::snoozed(e),   Event::joined(false),  Event::joined(true),   Event::cardPresented(),
                            Event::cardClosed(), Event::cardTimedOut(), Event::snoozeLapsed(), Event::detailOpened()};
    const State joined = State::finished(Outcome::joined);
    const State autoJoined = State::finished(Outcome::autoJoined);
    const State detail = State::finished(Outcome::openedDetail);
    const State closed = State::finished(Outcome::closed);
    const State expired = State::finished(Outcome::expired);
    const State presented = State::presented();
    const State pending = State::pending();
    const State snoozedD = State::snoozed(d);
    const State snoozedE = State::snoozed(e);

    // Joined and autoJoined are final: no event changes them, not even the other kind of join. The
    // other finished states give way to a join alone, so a meeting can still be joined after its
    // card was closed or expired, but not snoozed again. Closing or timing out a card counts only
    // from presented, and a lapse only from snoozed, where it gives expired; elsewhere these
    // events change nothing.
    const struct {
        State from;
        State to[8]; // in the order of `events`
    } rows[] = {
        {pending, {snoozedE, joined, autoJoined, presented, pending, pending, pending, detail}},
        {presented, {snoozedE, joined, autoJoined, presented, closed, expired, presented, detail}},
        {snoozedD, {snoozedE, joined, autoJoined, presented, snoozedD, snoozedD, expired, detail}},
        {joined, {joined, joined, joined, joined, joined, joined, joined, joined}},
        {autoJoined, {autoJoined, autoJoined, autoJoined, autoJoined, autoJoined, autoJoined, autoJoined, autoJoined}},
        {detail, {detail, joined, autoJoined, detail, detail, detail, detail, detail}},
        {closed, {closed, joined, autoJoined, closed, closed, closed, closed, closed}},
        {expired, {expired, joined, autoJoined, expired, expired, expired, expired, expired}},
    };
    for (const auto& row : rows) {
        for (int i = 0; i < 8; ++i) {
            // Names the starting state and the event's column, since one assertion serves all 64
            // combinations.
            SCOPED_TRACE(::testing::PrintToString(row.from) + " event #" + std::to_string(i));
            const State before = row.from;
            EXPECT_EQ(row.from.applying(events[i]), row.to[i]);
            EXPECT_EQ(row.from, before); // applying leaves the state itself alone
        }
    }
}

TEST(MeetingReminderState, DerivedFlagsAndPayloads)
{
    // The flags are not opposites. Pending and snoozed still await a card, while presented neither
    // awaits one nor blocks auto-join. Opening the detail blocks auto-join without counting as
    // joined; closed and expired leave it open.
    const struct {
        State state;
        bool isJoined, awaitsCard, blocksAutoJoin;
    } cases[] = {
        {State::pending(), false, true, false},
        {State::presented(), false, false, false},
        {State::snoozed(d), false, true, false},
        {State::finished(Outcome::joined), true, false, true},
        {State::finished(Outcome::autoJoined), true, false, true},
        {State::finished(Outcome::openedDetail), false, false, true},
        {State::finished(Outcome::closed), false, false, false},
        {State::finished(Outcome::expired), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.state));
        EXPECT_EQ(c.state.isJoined(), c.isJoined);
        EXPECT_EQ(c.state.awaitsCard(), c.awaitsCard);
        EXPECT_EQ(c.state.blocksAutoJoin(), c.blocksAutoJoin);
    }

    // Compared by case and payload.
    EXPECT_EQ(State::snoozed(d), State::snoozed(d));
    // The payload takes part in the comparison, so snoozing again to another time is a change of
    // state.
    EXPECT_NE(State::snoozed(d), State::snoozed(e));
    EXPECT_NE(State::finished(Outcome::closed), State::finished(Outcome::expired));
    EXPECT_EQ(State::snoozed(d).snoozedUntil(), d);
    // Each accessor answers for its own case and gives nullopt for the others, so callers must
    // check before using the value.
    EXPECT_EQ(State::presented().snoozedUntil(), std::nullopt);
    EXPECT_EQ(State::finished(Outcome::closed).outcome(), Outcome::closed);
    EXPECT_EQ(State::snoozed(d).outcome(), std::nullopt);
    EXPECT_EQ(Event::snoozed(d), Event::snoozed(d));
    EXPECT_NE(Event::snoozed(d), Event::snoozed(e));
    EXPECT_NE(Event::joined(true), Event::joined(false));
}

TEST(MeetingReminderState, JsonRoundTrip)
{
    // The literals fix the stored names. Renaming one would make states saved earlier unreadable,
    // as unknown names are rejected.
    const struct {
        State state;
        const char* json;
    } cases[] = {
        {State::pending(), R"({"state":"pending"})"},
        {State::presented(), R"({"state":"presented"})"},
        {State::snoozed(d), R"({"state":"snoozed","until":"2025-03-04T09:30:00Z"})"},
        {State::finished(Outcome::joined), R"({"state":"finished","outcome":"joined"})"},
        {State::finished(Outcome::autoJoined), R"({"state":"finished","outcome":"autoJoined"})"},
        {State::finished(Outcome::openedDetail), R"({"state":"finished","outcome":"openedDetail"})"},
        {State::finished(Outcome::closed), R"({"state":"finished","outcome":"closed"})"},
        {State::finished(Outcome::expired), R"({"state":"finished","outcome":"expired"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(c.state.toJson(), json(c.json));
        // Decodes the literal, not the output of toJson, so a mistake made the same way in both
        // directions cannot cancel out.
        const State::DecodeResult decoded = State::fromJson(json(c.json));
        EXPECT_EQ(decoded.state, c.state);
        EXPECT_EQ(decoded.error, QString());
    }

    // The stored date has whole seconds: a fraction is dropped on the way out.
    EXPECT_EQ(State::fromJson(State::snoozed(d.addMSecs(700)).toJson()).state, State::snoozed(d));

    // Keys that do not belong to the state are ignored.
    EXPECT_EQ(State::fromJson(json(R"({"state":"pending","until":"junk","outcome":7,"note":1})")).state,
              State::pending());
}

TEST(MeetingReminderState, DecodingErrors)
{
    // Each value breaks one rule. Nothing is converted or defaulted: a null, a number or a
    // differently cased name fails just as a missing key does. A fraction in "until" is refused as
    // well, although writing a snooze merely drops it, so the reader accepts less than a lenient
    // ISO 8601 parser might.
    const struct {
        QJsonValue value;
        const char* why;
    } cases[] = {
        {QJsonValue(QStringLiteral("pending")), "not an object"},
        {QJsonArray{QStringLiteral("pending")}, "not an object"},
        {json(R"({})"), "no state"},
        {json(R"({"outcome":"joined"})"), "no state"},
        {json(R"({"state":null})"), "state is null"},
        {json(R"({"state":2})"), "state is a number"},
        {json(R"({"state":"done"})"), "unknown state"},
        {json(R"({"state":"Snoozed","until":"2025-03-04T09:30:00Z"})"), "state names are case-sensitive"},
        {json(R"({"state":"snoozed"})"), "snoozed without until"},
        {json(R"({"state":"snoozed","until":null})"), "until is null"},
        {json(R"({"state":"snoozed","until":1741080600})"), "until is a number"},
        {json(R"({"state":"snoozed","until":"2025-03-04T09:30:00.5Z"})"), "until has a fraction"},
        {json(R"({"state":"snoozed","until":"2025-03-04 09:30"})"), "until is not ISO 8601"},
        {json(R"({"state":"finished"})"), "finished without outcome"},
        {json(R"({"state":"finished","outcome":"dismissed"})"), "unknown outcome"},
        {json(R"({"state":"finished","outcome":"Joined"})"), "outcome names are case-sensitive"},
        {json(R"({"state":"finished","outcome":true})"), "outcome is a Boolean"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Takes any JSON value, not just an object, which is why a bare string and an array can be
        // tested as well.
        const State::DecodeResult decoded = State::fromJson(c.value);
        EXPECT_EQ(decoded.state, std::nullopt);
        // The wording is left open; what matters is that a failure says something, whereas a
        // successful decode leaves the error empty.
        EXPECT_FALSE(decoded.error.isEmpty());
    }
}

} // namespace
} // namespace vantory
