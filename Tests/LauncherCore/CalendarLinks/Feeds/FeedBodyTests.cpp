#include "LauncherCore/CalendarLinks/Feeds/FeedBody.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSWarningPass.h"
#include "LauncherCore/CalendarLinks/Feeds/ZoneKey.h"
#include "LauncherCore/CalendarLinks/Mapping/ICSMeetingMapper.h"
#include "SharedCore/Iso8601.h"

#include "LauncherCore/CalendarLinks/Values/ICSEmailAddress.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = CalendarLinkFetchError::Kind;
using FeedWork::ParsedBody;
using FeedWork::Prepared;

const Instant now = *Iso8601::parse(u"2025-03-04T09:30:00Z");
const QTimeZone berlin("Europe/Berlin");
const QString ownerAddress = u"owner@example.com"_s;

// A clock that stands still unless a step is set; then every reading moves it on by that step.
struct SteppingClock {
    std::shared_ptr<ICSClock::Duration> time = std::make_shared<ICSClock::Duration>(0);
    std::shared_ptr<ICSClock::Duration> step = std::make_shared<ICSClock::Duration>(0);

    ICSClock clock() const
    {
        return ICSClock{[time = time, step = step] {
            const ICSClock::Duration reading = *time;
            *time += *step;
            return reading;
        }};
    }
};

QByteArray calendar(const QByteArray& events, const QByteArray& header = "X-WR-CALNAME:Team\r\n")
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + header + events + "END:VCALENDAR\r\n";
}

QByteArray vevent(int n, const QByteArray& extra = {})
{
    return "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(n) + "\r\nSUMMARY:Event " + QByteArray::number(n)
           + "\r\nDTSTART:20250305T100000Z\r\nDTEND:20250305T110000Z\r\n" + extra + "END:VEVENT\r\n";
}

ICSAttendee person(const QString& email)
{
    return ICSAttendee{email, std::nullopt, std::nullopt, std::nullopt};
}

// An event from `start` lasting `minutes`, with `people` attendees "p<i>@example.com" and, when
// asked, the owner as its last attendee.
ICSEvent event(const QString& uid, Instant start, qint64 minutes, int people = 0, bool withOwner = false)
{
    ICSEvent e;
    e.uid = uid;
    e.summary = uid;
    e.start = ICSDateTime::makeUtc(start);
    e.end = ICSDateTime::makeUtc(start.addSecs(minutes * 60));
    for (int i = 0; i < people; ++i)
        e.attendees.append(person(u"p%1@example.com"_s.arg(i)));
    if (withOwner)
        e.attendees.append(person(u" MAILTO:Owner@Example.com "_s));
    e.attendeeCount = e.attendees.size();
    return e;
}

const DateInterval horizon{now.addSecs(-14 * 86400), now.addSecs(63 * 86400)};

Prepared prepared(ParsedBody parsed, const std::optional<QString>& owner = std::nullopt,
                  qsizetype budget = FeedBody::maxPeoplePerBody, const FeedBody::ScanGate& gate = {},
                  const CancellationToken& token = {})
{
    SteppingClock clock;
    CalendarLinkResult<Prepared> result = FeedBody::prepare(std::move(parsed), 2s, horizon, berlin, now, owner, budget,
                                                            FeedBody::minimumScanTime, clock.clock(), gate, token);
    EXPECT_TRUE(result.hasValue());
    return result ? std::move(result).value() : Prepared{};
}

QStringList uids(const Prepared& p)
{
    QStringList out;
    for (const ICSEvent& e : p.events)
        out.append(e.uid);
    return out;
}

TEST(FeedBodyParse, ReadsCalendarNameColourAndEventsInFileOrder)
{
    const QByteArray body = calendar(vevent(2) + "BEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\n" + vevent(1),
                                     "X-WR-CALNAME:Team\r\nX-APPLE-CALENDAR-COLOR:#1badf8\r\n");
    SteppingClock clock;
    const FeedBody::ParseOutcome outcome = FeedBody::timedParseBody(body, 3s, berlin, now, std::nullopt, clock.clock());
    ASSERT_TRUE(outcome.result.hasValue());
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.result->calendarName, u"Team"_s);
    EXPECT_EQ(outcome.result->calendarColorHex, u"#1BADF8"_s);
    ASSERT_EQ(outcome.result->events.size(), 2);
    EXPECT_EQ(outcome.result->events[0].uid, u"event-2"_s);
    EXPECT_EQ(outcome.result->events[1].uid, u"event-1"_s);
}

TEST(FeedBodyParse, Failures)
{
    QByteArray filler;
    for (int i = 0; i < 5000; ++i)
        filler += "X-FILLER:" + QByteArray::number(i) + "\r\n";
    const QByteArray manyLines = calendar(vevent(1) + filler);
    QByteArray tooManyEvents;
    for (int i = 0; i < 50001; ++i)
        tooManyEvents += "BEGIN:VEVENT\r\nEND:VEVENT\r\n";
    tooManyEvents = calendar(tooManyEvents);

    struct Case {
        const char* name;
        QByteArray body;
        ICSClock::Duration step; // each clock reading moves time on by this
        bool cancelled;
        Kind error;
        bool timedOut;
    };
    const Case cases[] = {
        {"an HTML page", "<!DOCTYPE html><html><body>Sign in</body></html>", 0s, false, Kind::notICalendar, false},
        {"empty", "", 0s, false, Kind::notICalendar, false},
        {"no end of calendar", "BEGIN:VCALENDAR\r\n" + vevent(1), 0s, false, Kind::notICalendar, false},
        {"past the time limit", manyLines, 1s, false, Kind::tooComplex, true},
        {"cancelled", manyLines, 0s, true, Kind::tooComplex, false},
        {"cancelled past the time limit", manyLines, 1s, true, Kind::tooComplex, false},
        {"more events than the reader takes", tooManyEvents, 0s, false, Kind::tooComplex, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteppingClock clock;
        *clock.step = c.step;
        CancellationToken token;
        if (c.cancelled)
            token.cancel();
        const FeedBody::ParseOutcome outcome =
            FeedBody::timedParseBody(c.body, 1500ms, berlin, now, std::nullopt, clock.clock(), token);
        ASSERT_FALSE(outcome.result.hasValue());
        EXPECT_EQ(outcome.result.error(), CalendarLinkFetchError(c.error));
        EXPECT_EQ(outcome.timedOut, c.timedOut);
    }
}

TEST(FeedBodyParse, TheZoneTableCountsAgainstTheTimeLimit)
{
    // Many zone definitions of names the platform does not know, and nothing else; and the same
    // text with components that are no zones, which the reader takes alike.
    QByteArray zones;
    for (int i = 0; i < 700; ++i)
        zones += "BEGIN:VTIMEZONE\r\nTZID:Private-" + QByteArray::number(i) + "\r\nEND:VTIMEZONE\r\n";
    const QByteArray body = calendar(zones);
    const QByteArray sameText = calendar(QByteArray(zones).replace("VTIMEZONE", "X-ZONES"));

    // Counts its readings; from reading `expireAt` on (the first is number 0) it reads an hour on.
    const auto countingClock = [](std::shared_ptr<int> readings, int expireAt) {
        return ICSClock{[readings, expireAt] {
            return (*readings)++ >= expireAt ? ICSClock::Duration(1h) : ICSClock::Duration(0s);
        }};
    };
    auto textReadings = std::make_shared<int>(0);
    const FeedBody::ParseOutcome text =
        FeedBody::timedParseBody(sameText, 1min, berlin, now, std::nullopt, countingClock(textReadings, INT_MAX));
    ASSERT_TRUE(text.result.hasValue());

    // With time for reading the text and not one reading more, the table of zones runs out of it.
    auto readings = std::make_shared<int>(0);
    const FeedBody::ParseOutcome outcome =
        FeedBody::timedParseBody(body, 1min, berlin, now, std::nullopt, countingClock(readings, *textReadings));
    ASSERT_FALSE(outcome.result.hasValue());
    EXPECT_EQ(outcome.result.error(), CalendarLinkFetchError(Kind::tooComplex));
    EXPECT_TRUE(outcome.timedOut);
}

TEST(FeedBodyPrepare, PeopleBudgetFavoursTheFirstEventsAndKeepsTheOwner)
{
    ICSLogOnce::resetForTesting();
    test::ScopedLogCapture capture;
    ParsedBody parsed;
    for (int i = 0; i < 150; ++i)
        parsed.events.append(event(u"e%1"_s.arg(i, 3, 10, QChar(u'0')), now.addSecs(3600 * (i + 1)), 30, 499, true));

    const Prepared result = prepared(parsed, ownerAddress);
    EXPECT_TRUE(result.peopleCapped);
    EXPECT_TRUE(result.isComplete);
    ASSERT_EQ(result.digests.size(), 150);
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        const QList<MeetingParticipant>& people = result.digests[i]->participants();
        if (i < 100) {
            EXPECT_EQ(people.size(), 500);
        } else {
            ASSERT_EQ(people.size(), 1);
            EXPECT_EQ(ICSEmailAddress::normalized(people[0].email()), ownerAddress);
        }
        // The uncut count still stands.
        EXPECT_EQ(result.digests[i]->attendeeCount(), 500);
    }
    const QString line = FeedBody::peopleCapMessage(50000);
    EXPECT_EQ(line,
              u"More than 50000 attendees across one calendar's shown events; later events keep only the owner"_s);
    EXPECT_EQ(capture.messages().count(line), 1);

    // The line is written once per process.
    prepared(parsed, ownerAddress);
    EXPECT_EQ(capture.messages().count(line), 1);
}

TEST(FeedBodyPrepare, ALargeAttendeeCountMakesTheResultOwnerDependent)
{
    test::ScopedLogCapture capture;
    ParsedBody parsed;
    parsed.events.append(event(u"big"_s, now.addSecs(3600), 30, 3));
    parsed.events[0].attendeeCount = 501;
    const Prepared result = prepared(parsed);
    EXPECT_TRUE(result.peopleCapped);
    EXPECT_EQ(result.digests[0]->participants().size(), 3);
    EXPECT_TRUE(capture.messages().filter(u"attendees across"_s).isEmpty());

    parsed.events[0].attendeeCount = 500;
    EXPECT_FALSE(prepared(parsed).peopleCapped);
}

TEST(FeedBodyPrepare, OwnerKeyFromAnAddressLikeCalendarName)
{
    ParsedBody parsed;
    parsed.events.append(event(u"a"_s, now.addSecs(3600), 30, 2, true));
    parsed.calendarName = u" Owner@Example.com"_s;
    const Prepared byName = prepared(parsed, std::nullopt, 0);
    ASSERT_EQ(byName.digests[0]->participants().size(), 1);
    EXPECT_EQ(ICSEmailAddress::normalized(byName.digests[0]->participants()[0].email()), ownerAddress);
    EXPECT_TRUE(byName.peopleCapped);

    parsed.calendarName = u"Team calendar"_s;
    EXPECT_TRUE(prepared(parsed, std::nullopt, 0).digests[0]->participants().isEmpty());
}

TEST(FeedBodyPrepare, CurrentAndUpcomingEventsComeFirst)
{
    ParsedBody parsed;
    parsed.events = {
        event(u"past"_s, now.addSecs(-5 * 86400), 60),      event(u"upcoming"_s, now.addSecs(2 * 3600), 30),
        event(u"current"_s, now.addSecs(-1800), 90),        event(u"outside"_s, now.addSecs(-100 * 86400), 60),
        event(u"ended-just-now"_s, now.addSecs(-3600), 60),
    };
    const Prepared result = prepared(parsed);
    EXPECT_EQ(uids(result), (QStringList{u"current"_s, u"upcoming"_s, u"past"_s, u"ended-just-now"_s}));
    // The references still name their own events, in start order.
    ASSERT_EQ(result.occurrences.size(), 4);
    QStringList byStart;
    for (const ICSOccurrenceRef& reference : result.occurrences)
        byStart.append(result.events[reference.event].uid);
    EXPECT_EQ(byStart, (QStringList{u"past"_s, u"ended-just-now"_s, u"current"_s, u"upcoming"_s}));
    EXPECT_EQ(result.digests.size(), 4);
    EXPECT_DOUBLE_EQ(result.longest, 90 * 60);
}

TEST(FeedBodyPrepare, DigestsKeepWhatMeetingsNeedAndEventsAreSlimmed)
{
    ParsedBody parsed;
    ICSEvent e = event(u"call"_s, now.addSecs(3600), 30, 2);
    e.url = Url::parse(u"https://zoom.us/j/123456789");
    e.location = u"Room 1"_s;
    e.description = u"Agenda"_s;
    e.organizer = person(u"boss@example.com"_s);
    parsed.events.append(e);
    const Prepared result = prepared(parsed);
    ASSERT_EQ(result.digests.size(), 1);
    EXPECT_EQ(result.digests[0]->joinURL(), Url::parse(u"https://zoom.us/j/123456789"));
    EXPECT_EQ(result.digests[0]->participants().size(), 2);
    EXPECT_EQ(result.digests[0]->location(), u"Room 1"_s);
    const ICSEvent& stored = result.events[0];
    EXPECT_TRUE(stored.attendees.isEmpty());
    EXPECT_FALSE(stored.organizer || stored.location || stored.description || stored.url || stored.conferenceURL);
    EXPECT_EQ(stored.summary, u"call"_s);
}

TEST(FeedBodyPrepare, AScanStoppedAfterSomeEventsCutsTheRest)
{
    ParsedBody parsed;
    for (int i = 0; i < 5; ++i)
        parsed.events.append(event(u"e%1"_s.arg(i), now.addSecs(3600 * (i + 1)), 30));
    int asked = 0;
    const Prepared result = prepared(parsed, std::nullopt, FeedBody::maxPeoplePerBody, [&] { return ++asked <= 3; });
    EXPECT_EQ(uids(result), (QStringList{u"e0"_s, u"e1"_s, u"e2"_s}));
    EXPECT_EQ(result.digests.size(), 3);
    ASSERT_EQ(result.occurrences.size(), 3);
    for (const ICSOccurrenceRef& reference : result.occurrences)
        EXPECT_LT(reference.event, 3);
    EXPECT_FALSE(result.isComplete);
}

TEST(FeedBodyPrepare, AFeedOfManyDistinctWarningsWritesABoundedNumberOfLines)
{
    // More distinct problems than the once-only set holds: one unreadable rule per event.
    ParsedBody parsed;
    for (int i = 0; i < ICSLogOnce::capacity + 100; ++i) {
        ICSEvent e = event(u"holiday-%1"_s.arg(i), now.addSecs(3600), 30);
        e.rrule = u""_s;
        parsed.events.append(e);
    }
    ICSLogOnce::resetForTesting();
    test::ScopedLogCapture log;
    for (int refresh = 0; refresh < 2; ++refresh) {
        SCOPED_TRACE(refresh);
        log.sink().clear();
        prepared(parsed);
        const QStringList lines = log.messages();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LE(lines.size(), ICSWarningPass::maxLines + 1);
        EXPECT_TRUE(lines.last().endsWith(u"more warnings from this feed were not logged"_s))
            << lines.last().toStdString();
    }
    ICSLogOnce::resetForTesting();
}

TEST(FeedBodyPrepare, CancellationIsTooComplex)
{
    ParsedBody parsed;
    parsed.events.append(event(u"a"_s, now.addSecs(3600), 30));
    CancellationToken token;
    token.cancel();
    SteppingClock clock;
    const CalendarLinkResult<Prepared> result = FeedBody::prepare(parsed, 2s, horizon, berlin, now, std::nullopt, 10,
                                                                  FeedBody::minimumScanTime, clock.clock(), {}, token);
    EXPECT_EQ(result.error(), CalendarLinkFetchError(Kind::tooComplex));
}

TEST(FeedBodyPrepare, AttendeesKeepingCountAndOwner)
{
    const QList<ICSAttendee> list{person(u"a@x.com"_s), person(u"Owner@Example.com"_s), person(u"b@x.com"_s),
                                  person(u"mailto:OWNER@example.com\n"_s), person(u"   "_s)};
    struct Case {
        qsizetype keeping;
        std::optional<QString> owner;
        QList<qsizetype> kept;
    };
    const Case cases[] = {
        {2, std::nullopt, {0, 1}},    {0, std::nullopt, {}},        {0, ownerAddress, {1, 3}},
        {1, ownerAddress, {0, 1, 3}}, {2, ownerAddress, {0, 1, 3}}, {9, ownerAddress, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keeping);
        QList<ICSAttendee> expected;
        for (qsizetype i : c.kept)
            expected.append(list[i]);
        EXPECT_EQ(FeedBody::attendees(list, c.keeping, c.owner), expected);
    }
}

TEST(FeedWorkZoneKey, OneKeyAllYearPerZone)
{
    using FeedWork::ZoneKey;
    EXPECT_EQ(ZoneKey::of(berlin), (ZoneKey{u"Europe/Berlin"_s, 3600}));
    EXPECT_EQ(ZoneKey::of(QTimeZone("America/New_York")).offset, -5 * 3600);
    EXPECT_NE(ZoneKey::of(berlin), ZoneKey::of(QTimeZone("Europe/Paris")));
    EXPECT_NE((ZoneKey{u"Europe/Berlin"_s, 3600}), (ZoneKey{u"Europe/Berlin"_s, 7200}));
}

} // namespace
} // namespace vantory
