/*
 * Feeds short calendar texts through the parser, a zone table and the event reader, then compares
 * the resulting fields, dates and log messages with expected values. Many tests use helpers that
 * wrap bare property lines in an event, so a case lists just what it is about. Some warnings
 * appear once per UID, so the fixture clears that memory around each test, and loops that expect
 * warnings clear it for each row. The last two tests read whole calendars twice, through an index
 * and through a component tree, and require equal events and zone findings.
 */
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"
#include "LauncherCore/CalendarLinks/Reading/ICSLineCache.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneTable.h"
#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QTimeZone>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// The default zone of every zone table here: floating times and whole days are read in it. Its
// clocks went forward on 31 March 2024, which the end-date cases depend on.
const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");

// A fixed instant for the zone tables, so the day on which the tests run does not enter into them.
// The literal must parse, as the result is dereferenced during static initialisation.
const Instant now = *Iso8601::parse(u"2024-06-01T12:00:00Z");

// Each line of the body must end in CRLF itself, since the closing line is appended directly. A
// text the parser rejects gives an empty component, which read() then treats like a calendar
// without events.
ICSComponent calendar(const QByteArray& body)
{
    const ICSParseResult<ICSComponent> root = ICSParser::parse("BEGIN:VCALENDAR\r\n" + body + "END:VCALENDAR\r\n");
    return root ? root.value() : ICSComponent{};
}

// The event of one VEVENT with these lines, its zones resolved by the calendar's own table.
std::optional<ICSEvent> read(const QByteArray& lines, const std::optional<QString>& owner = std::nullopt)
{
    const ICSComponent root = calendar("BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n");
    if (root.children.isEmpty())
        return std::nullopt;
    ICSTimeZoneTable zones(root, berlin, now);
    // The last argument decides which conference links count as openable. The URL property is not
    // held to it.
    return ICSEvent::from(root.children.first(), zones, owner, MeetingURLExtractor::isOpenableJoinURL);
}

// A readable event with these extra lines.
ICSEvent readWith(const QByteArray& lines, const std::optional<QString>& owner = std::nullopt)
{
    // The expected warnings name this UID, u1. Extra lines come after these two, so an extra UID
    // or DTSTART would be a second one and not a replacement.
    const std::optional<ICSEvent> event = read("UID:u1\r\nDTSTART:20240101T100000Z\r\n" + lines, owner);
    return event.value_or(ICSEvent{});
}

// A once-only warning as the log shows it.
QString warning(QStringView uid, QStringView rest)
{
    // The log shows the UID in redacted form, so the expected text has to go through the same
    // redaction.
    return u"UID #"_s + ICSLogOnce::redactedUID(uid) + rest.toString();
}

Instant utc(const char* iso)
{
    return *Iso8601::parse(QString::fromLatin1(iso));
}

ICSDateTime utcValue(const char* iso)
{
    return ICSDateTime::makeUtc(utc(iso));
}

// Clears the once-only memory before and after each test. Many tests share the UID u1, so without
// this a warning logged in one test would be missing from the next. The log capture is a member,
// and googletest builds a new fixture for every test, so each test has its own.
class ICSEventTest : public ::testing::Test {
protected:
    void SetUp() override { ICSLogOnce::resetForTesting(); }
    void TearDown() override { ICSLogOnce::resetForTesting(); }
    test::ScopedLogCapture log;
};

TEST_F(ICSEventTest, ReadsTheFieldsOfAnEvent)
{
    // DTEND and DURATION are both given and agree on 15 minutes: the end comes from the first, the
    // nominal duration from the second. Blanks around UID, STATUS and URL go away, and so does the
    // backslash before an escaped comma.
    const std::optional<ICSEvent> event =
        read("UID: \tabc\\,1 \r\n"
             "SUMMARY:Stand-up\\, daily\r\n"
             "DTSTART;TZID=Europe/Berlin:20240301T090000\r\n"
             "DTEND;TZID=Europe/Berlin:20240301T091500\r\n"
             "DURATION:PT15M\r\n"
             "RRULE: FREQ=DAILY;COUNT=3\r\n"
             "STATUS: confirmed \r\n"
             "TRANSP:opaque\r\n"
             "LOCATION:Room 1\r\n"
             "DESCRIPTION:Line one\\nLine two\r\n"
             "URL: https://example.com/a \r\n"
             "ORGANIZER;CN=Ana:mailto:ana@example.com\r\n"
             "ATTENDEE;PARTSTAT=accepted;ROLE=req-participant:mailto:bo@example.com\r\n");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->uid, u"abc,1"_s);
    EXPECT_EQ(event->summary, u"Stand-up, daily"_s);
    EXPECT_EQ(event->start, ICSDateTime::makeZoned({2024, 3, 1, true, 9, 0, 0}, berlin));
    EXPECT_EQ(event->end, ICSDateTime::makeZoned({2024, 3, 1, true, 9, 15, 0}, berlin));
    EXPECT_EQ(event->nominalDuration, (ICSDuration{0, 900}));
    EXPECT_EQ(event->duration(), 900.0);
    EXPECT_EQ(event->rrule, u" FREQ=DAILY;COUNT=3"_s); // kept as written
    EXPECT_EQ(event->status, u"CONFIRMED"_s);
    EXPECT_EQ(event->transparency, u"OPAQUE"_s);
    EXPECT_EQ(event->location, u"Room 1"_s);
    EXPECT_EQ(event->description, u"Line one\nLine two"_s);
    EXPECT_EQ(event->url, Url::parse(u"https://example.com/a"));
    EXPECT_FALSE(event->recurrenceID);
    EXPECT_FALSE(event->recurrenceRangeIsThisAndFuture);
    // The mailto prefix is gone, and the parameters that were not written are absent, not empty.
    EXPECT_EQ(event->organizer, (ICSAttendee{u"ana@example.com"_s, u"Ana"_s, std::nullopt, std::nullopt}));
    ASSERT_EQ(event->attendees.size(), 1);
    EXPECT_EQ(event->attendees.first(),
              (ICSAttendee{u"bo@example.com"_s, std::nullopt, u"ACCEPTED"_s, u"REQ-PARTICIPANT"_s}));
    EXPECT_EQ(event->attendeeCount, 1);
    EXPECT_EQ(event->masterOrdinal, 0);
    EXPECT_TRUE(log.messages().isEmpty());

    // Without the optional lines the summary is an empty string, while the other fields checked
    // here are absent. The duration is absent too, and not zero, because neither DTEND nor
    // DURATION was given.
    const ICSEvent bare = readWith("");
    EXPECT_EQ(bare.summary, QString());
    EXPECT_FALSE(bare.location);
    EXPECT_FALSE(bare.description);
    EXPECT_FALSE(bare.status);
    EXPECT_FALSE(bare.rrule);
    EXPECT_FALSE(bare.duration());
    EXPECT_FALSE(bare.organizer);
}

// An event needs a UID and a readable DTSTART. The one exception is a cancelled override: its
// RECURRENCE-ID already says which occurrence is gone, so that date becomes the start. The status
// is trimmed and matched in any case.
TEST_F(ICSEventTest, WhichVEventsBecomeEvents)
{
    const QByteArray override = "RECURRENCE-ID:20240105T100000Z\r\n";
    struct Case {
        const char* name;
        QByteArray lines;
        std::optional<ICSDateTime> start; // nothing: no event
    };
    const Case cases[] = {
        {"plain", "UID:a\r\nDTSTART:20240101T100000Z\r\n", utcValue("2024-01-01T10:00:00Z")},
        {"no UID", "DTSTART:20240101T100000Z\r\n", std::nullopt},
        {"a blank UID", "UID: \t \r\nDTSTART:20240101T100000Z\r\n", std::nullopt},
        {"no DTSTART", "UID:a\r\n", std::nullopt},
        {"an unreadable DTSTART", "UID:a\r\nDTSTART:tomorrow\r\n", std::nullopt},
        {"a cancelled override without DTSTART", "UID:a\r\nSTATUS: cancelled \r\n" + override,
         utcValue("2024-01-05T10:00:00Z")},
        {"a cancelled override with an unreadable DTSTART", "UID:a\r\nSTATUS:CANCELLED\r\nDTSTART:x\r\n" + override,
         utcValue("2024-01-05T10:00:00Z")},
        {"a confirmed override without DTSTART", "UID:a\r\nSTATUS:CONFIRMED\r\n" + override, std::nullopt},
        {"an override without status or DTSTART", "UID:a\r\n" + override, std::nullopt},
        {"cancelled without RECURRENCE-ID", "UID:a\r\nSTATUS:CANCELLED\r\n", std::nullopt},
        {"cancelled with an unreadable RECURRENCE-ID", "UID:a\r\nSTATUS:CANCELLED\r\nRECURRENCE-ID:x\r\n",
         std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ICSEvent> event = read(c.lines);
        // Stops the test on a mismatch, so both optionals are known to agree before the expected
        // start is dereferenced below.
        ASSERT_EQ(event.has_value(), c.start.has_value()) << c.name;
        if (event) {
            EXPECT_EQ(event->start, *c.start) << c.name;
        }
    }
    // Leaving an event out is silent: none of these rows may log anything.
    EXPECT_TRUE(log.messages().isEmpty());
}

// A UID of up to 1024 bytes is kept as it is. A longer one becomes at most 959 bytes of its start,
// a tilde and the 64 hex digits of its SHA-256 digest, which adds up to 1024 again.
TEST_F(ICSEventTest, LongUIDsBecomeAPrefixAndADigest)
{
    EXPECT_EQ(ICSEvent::boundedUID(QString(1024, u'a')), QString(1024, u'a'));

    const QString ascii = QString(1500, u'a') + QString(500, u'b');
    const QString bounded = ICSEvent::boundedUID(ascii);
    EXPECT_EQ(bounded.toUtf8().size(), 959 + 1 + 64);
    EXPECT_TRUE(bounded.startsWith(QString(959, u'a') + u'~'));
    // The digest covers the whole UID, not just the part that was cut off. It begins after 959
    // characters and the tilde, at index 960.
    EXPECT_EQ(bounded.sliced(960),
              QString::fromLatin1(QCryptographicHash::hash(ascii.toUtf8(), QCryptographicHash::Sha256).toHex()));
    // Two long UIDs with the same start still differ.
    EXPECT_NE(bounded, ICSEvent::boundedUID(QString(1500, u'a') + QString(500, u'c')));

    // A three-byte character is not split: 319 of them fill 957 bytes.
    const QString euros = ICSEvent::boundedUID(QString(1000, u'\u20AC'));
    // The 320th euro sign would end at byte 960, one past the 959 allowed for the prefix, so the
    // result has 1022 bytes and not 1024.
    EXPECT_TRUE(euros.startsWith(QString(319, u'\u20AC') + u'~'));
    EXPECT_EQ(euros.toUtf8().size(), 957 + 1 + 64);

    // The event carries the bounded form.
    EXPECT_EQ(readWith("").uid, u"u1"_s);
    EXPECT_EQ(read("UID:" + ascii.toUtf8() + "\r\nDTSTART:20240101T100000Z\r\n")->uid, bounded);
}

TEST_F(ICSEventTest, TextsAreCutOnCharacterBoundaries)
{
    // 2000 euro signs of three bytes each make 6000 bytes, and the location holds them twice. The
    // caps count UTF-8 bytes, not characters, so a cut inside a character has to move back to the
    // last whole one.
    const QByteArray euros = QString(2000, u'\u20AC').toUtf8();
    const ICSEvent event = readWith("SUMMARY:" + QByteArray(5000, 'a') + "\r\nLOCATION:" + euros + euros
                                    + "\r\nDESCRIPTION:" + QByteArray(70000, 'd') + "\r\n");
    EXPECT_EQ(event.summary, QString(4096, u'a'));
    // 8190 bytes are 2730 whole euro signs.
    EXPECT_EQ(event.location->toUtf8().size(), 8190);
    EXPECT_EQ(event.description->size(), 65536);
    // 4095 bytes are 1365 euro signs; one more would make 4098 and pass the cap of 4096.
    EXPECT_EQ(readWith("SUMMARY:" + euros + "\r\n").summary.toUtf8().size(), 4095);
    // The last letter takes bytes three and four, so a cap of three leaves only the two letters
    // before it.
    EXPECT_EQ(ICSEvent::capped(u"ab\u00e9", 3), u"ab"_s);
}

// A rule past the cap is dropped whole, while texts such as the summary are cut: a shortened rule
// could still be readable and describe other dates.
TEST_F(ICSEventTest, OverlongRRuleIsDroppedAndLoggedOncePerUID)
{
    // The text before the padding has 17 characters, so the rule is exactly 4096 bytes long, which
    // is still accepted.
    const QByteArray atCap = "FREQ=DAILY;X-PAD=" + QByteArray(4096 - 17, 'x');
    EXPECT_EQ(readWith("RRULE:" + atCap + "\r\n").rrule, QString::fromLatin1(atCap));
    EXPECT_TRUE(log.messages().isEmpty());

    const QByteArray overCap = atCap + "x";
    EXPECT_FALSE(readWith("RRULE:" + overCap + "\r\n").rrule);
    EXPECT_FALSE(readWith("RRULE:" + overCap + "\r\n").rrule); // the same feed read again
    const QString expected = warning(u"u1", u": RRULE longer than 4096 bytes; ignoring it");
    // Two overlong reads leave one message, because the second finds u1 already remembered.
    EXPECT_EQ(log.messages(), QStringList{expected});
    ASSERT_EQ(log.sink().lines().size(), 1);
    EXPECT_EQ(log.sink().lines().first().level, LogLevel::info);
    EXPECT_EQ(log.sink().lines().first().category, u"CalendarLinks"_s);
}

TEST_F(ICSEventTest, DateListsWithPeriods)
{
    const ICSDateTime ten = utcValue("2024-01-01T10:00:00Z");
    const ICSDateTime eleven = utcValue("2024-01-01T11:00:00Z");
    struct Case {
        const char* name;
        QByteArray lines;
        QList<ICSDateTime> starts;
        // Keyed by the position in the list of starts, for values with a usable period end. The
        // position counts kept values only: with ten, an unreadable item and eleven, the
        // unreadable one takes no number, so the end of eleven is stored under 1.
        QMap<int, ICSPeriodEnd> ends;
    };
    // A slash marks a period even without VALUE=PERIOD, and its end may be a duration or a date. A
    // bad or negative end costs just the end, while a bad start costs the whole value. PT0S still
    // counts as an end, of zero length. Empty items between commas are skipped.
    const Case cases[] = {
        {"a period with a duration",
         "RDATE;VALUE=PERIOD:20240101T100000Z/PT1H\r\n",
         {ten},
         {{0, ICSDuration{0, 3600}}}},
        {"a period with an end", "RDATE;VALUE=period:20240101T100000Z/20240101T110000Z\r\n", {ten}, {{0, eleven}}},
        {"a negative duration leaves no end", "RDATE;VALUE=PERIOD:20240101T100000Z/-PT1H\r\n", {ten}, {}},
        {"an unreadable end leaves no end", "RDATE:20240101T100000Z/soon\r\n", {ten}, {}},
        {"a leading slash is dropped", "RDATE:/20240101T100000Z/PT0S\r\n", {ten}, {{0, ICSDuration{0, 0}}}},
        {"an unreadable start drops the value",
         "RDATE:20240101T100000Z,never/PT1H,20240101T110000Z/P1D\r\n",
         {ten, eleven},
         {{1, ICSDuration{1, 0}}}},
        {"doubled, leading and trailing commas", "RDATE:,20240101T100000Z,,20240101T110000Z,\r\n", {ten, eleven}, {}},
        {"positions run across properties",
         "RDATE:20240101T100000Z\r\nRDATE:20240101T110000Z/PT1M\r\n",
         {ten, eleven},
         {{1, ICSDuration{0, 60}}}},
        {"VALUE=DATE still applies",
         "RDATE;VALUE=DATE:20240101,20240102\r\n",
         {ICSDateTime::makeDate({2024, 1, 1}), ICSDateTime::makeDate({2024, 1, 2})},
         {}},
        {"a zone applies to every item",
         "RDATE;TZID=America/New_York:20240101T050000,20240101T060000\r\n",
         {ICSDateTime::makeZoned({2024, 1, 1, true, 5, 0, 0}, newYork),
          ICSDateTime::makeZoned({2024, 1, 1, true, 6, 0, 0}, newYork)},
         {}},
    };
    for (const Case& c : cases) {
        const ICSEvent event = readWith(c.lines);
        EXPECT_EQ(event.rdates, c.starts) << c.name;
        EXPECT_EQ(event.rdatePeriodEnds, c.ends) << c.name;
    }

    // EXDATE accepts the same period form, but just the start is kept and no end is recorded.
    const ICSEvent excluded = readWith("EXDATE:20240101T100000Z/PT1H,20240101T110000Z\r\n");
    EXPECT_EQ(excluded.exdates, (QList<ICSDateTime>{ten, eleven}));
    EXPECT_TRUE(excluded.rdatePeriodEnds.isEmpty());
    EXPECT_TRUE(log.messages().isEmpty());
}

// Writes bare dates from 20000101 to 20000128 and then starts over; a firstDay above 3 would run
// past 31 January. The tests rely on repeats being kept: 1000 values hold 28 different days and
// still fill a list of 1000.
QByteArray dateValues(int count, int firstDay = 0)
{
    QByteArrayList values;
    for (int i = 0; i < count; ++i)
        values.append(QByteArray::number(20000101 + firstDay + i % 28)); // valid days, repeats allowed
    return values.join(',');
}

// The limit applies to one event and one kind, summed over all properties of that kind. It counts
// the items looked at, not those kept: 999 dates and an x use it up, so the following EXDATE is
// ignored and 999 values remain.
TEST_F(ICSEventTest, DateListsStopAtAThousandValuesOfEachKind)
{
    struct Case {
        const char* name;
        QByteArray lines;
        qsizetype rdates;
        qsizetype exdates;
        // True when something was left unread, not when a list merely reached 1000.
        bool warns;
    };
    const Case cases[] = {
        {"1001 in one property", "RDATE:" + dateValues(1001) + "\r\n", 1000, 0, true},
        {"1000 then another property", "RDATE:" + dateValues(1000) + "\r\nRDATE:20240101\r\n", 1000, 0, true},
        {"exactly 1000 across the last property", "RDATE:" + dateValues(600) + "\r\nRDATE:" + dateValues(400) + "\r\n",
         1000, 0, false},
        {"each kind by itself", "RDATE:" + dateValues(1000) + "\r\nEXDATE:" + dateValues(1000) + "\r\n", 1000, 1000,
         false},
        {"unreadable items use the budget", "EXDATE:" + dateValues(999) + ",x\r\nEXDATE:20240101\r\n", 0, 999, true},
        {"EXDATE alone", "EXDATE:" + dateValues(2000) + "\r\n", 0, 1000, true},
    };
    for (const Case& c : cases) {
        // Every row reads the same UID, so both the once-only memory and the captured lines have
        // to go first. Otherwise a later row would find its warning suppressed, or an earlier one
        // still listed.
        ICSLogOnce::resetForTesting();
        log.sink().clear();
        const ICSEvent event = readWith(c.lines);
        EXPECT_EQ(event.rdates.size(), c.rdates) << c.name;
        EXPECT_EQ(event.exdates.size(), c.exdates) << c.name;
        const QStringList expected{warning(u"u1", u": more than 1000 RDATE or EXDATE values; ignoring the rest")};
        EXPECT_EQ(log.messages(), c.warns ? expected : QStringList()) << c.name;
    }
    // Both lists cut: one warning.
    ICSLogOnce::resetForTesting();
    log.sink().clear();
    readWith("RDATE:" + dateValues(1001) + "\r\nEXDATE:" + dateValues(1001) + "\r\n");
    EXPECT_EQ(log.messages().size(), 1);
}

QByteArray attendees(int count, int ownerAt)
{
    QByteArray lines;
    for (int i = 1; i <= count; ++i) {
        if (i == ownerAt)
            lines += "ATTENDEE;CN=Owner:MAILTO: Me@Example.com\r\n";
        else
            lines += "ATTENDEE:mailto:person" + QByteArray::number(i) + "@example.com\r\n";
    }
    return lines;
}

// The first 500 attendees are kept, and the owner is added as a 501st if that entry lies beyond
// them. The total still counts all 600, so it can be larger than the list.
TEST_F(ICSEventTest, AttendeeCapKeepsTheOwner)
{
    const QString owner = u"me@example.com"_s;
    struct Case {
        const char* name;
        int ownerAt;
        std::optional<QString> owner;
        qsizetype kept;
        bool lastIsOwner;
    };
    // In the first row the owner at 550 is added to the 500. In the second, position 20 is already
    // within the limit, so nobody is added. Without an owner address there is nothing to look for.
    const Case cases[] = {
        {"owner beyond the cap", 550, owner, 501, true},
        {"owner within the cap", 20, owner, 500, false},
        {"no owner given", 550, std::nullopt, 500, false},
        {"owner not invited", 0, owner, 500, false},
    };
    for (const Case& c : cases) {
        ICSLogOnce::resetForTesting();
        log.sink().clear();
        const ICSEvent event = readWith(attendees(600, c.ownerAt), c.owner);
        EXPECT_EQ(event.attendeeCount, 600) << c.name;
        EXPECT_EQ(event.attendees.size(), c.kept) << c.name;
        EXPECT_EQ(event.attendees.first().email, c.ownerAt == 1 ? u" Me@Example.com"_s : u"person1@example.com"_s)
            << c.name;
        EXPECT_EQ(event.attendees.last().name == u"Owner"_s, c.lastIsOwner) << c.name;
        // The warning is due even where the owner was added, as 99 others are still left out.
        EXPECT_EQ(log.messages(), QStringList{warning(u"u1", u": more than 500 attendees; ignoring the rest")})
            << c.name;
    }
    log.sink().clear();
    const ICSEvent few = readWith(attendees(500, 0), owner);
    EXPECT_EQ(few.attendees.size(), 500);
    EXPECT_TRUE(log.messages().isEmpty());
}

// The mailto prefix is matched in any case and taken off, and then the rest is percent-decoded.
// The letter case of the address is kept here, unlike in ICSEmailAddress::normalized.
TEST_F(ICSEventTest, AttendeeAddresses)
{
    struct Case {
        QByteArray line;
        std::optional<QString> email;
    };
    // %40 stands for @ and %2B for a plus sign. %0A is a line feed, %E2%80%AE a character that
    // reverses the text direction, and %C3%28 is not valid UTF-8, so these stay encoded. An
    // address with nothing left is absent, and one of 400 characters is cut to 320.
    const Case cases[] = {
        {"ATTENDEE:mailto:ana%40example.com", u"ana@example.com"_s},
        {"ATTENDEE:MAILTO:Ana.Lopez%2Bwork@Example.com", u"Ana.Lopez+work@Example.com"_s},
        {"ATTENDEE: \tmailto:%C3%A9lise@example.com ", u"\u00e9lise@example.com"_s},
        // Decoding that fails or yields a control character keeps the text as written.
        {"ATTENDEE:mailto:ana%0A@example.com", u"ana%0A@example.com"_s},
        {"ATTENDEE:mailto:%E2%80%AEmoc.example@ana", u"%E2%80%AEmoc.example@ana"_s},
        {"ATTENDEE:mailto:100%@example.com", u"100%@example.com"_s},
        {"ATTENDEE:mailto:%C3%28@example.com", u"%C3%28@example.com"_s},
        // Without the prefix nothing is decoded.
        {"ATTENDEE:ana%40example.com", u"ana%40example.com"_s},
        {"ATTENDEE:mailto:", std::nullopt},
        {"ATTENDEE:", std::nullopt},
        {"ATTENDEE:mailto:" + QByteArray(400, 'a'), QString(320, u'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ICSAttendee::from(*ICSParser::parseLine(c.line)).email, c.email) << c.line.toStdString();

    // An empty CN counts as no name, while an empty PARTSTAT further down stays an empty string,
    // distinct from a missing one. PARTSTAT and ROLE are upper-cased. The role is cut to 64
    // characters and the name to 256.
    const ICSAttendee parameters = ICSAttendee::from(
        *ICSParser::parseLine("ATTENDEE;CN=\"\";PARTSTAT=needs-action;ROLE=" + QByteArray(100, 'r') + ":x@y.z"));
    EXPECT_FALSE(parameters.name);
    EXPECT_EQ(parameters.partstat, u"NEEDS-ACTION"_s);
    EXPECT_EQ(parameters.role, QString(64, u'R'));
    EXPECT_EQ(ICSAttendee::from(*ICSParser::parseLine("ATTENDEE;CN=" + QByteArray(300, 'n') + ":x@y.z")).name,
              QString(256, u'n'));
    EXPECT_EQ(ICSAttendee::from(*ICSParser::parseLine("ATTENDEE;PARTSTAT=:x@y.z")).partstat, QString());
    EXPECT_FALSE(ICSAttendee::from(*ICSParser::parseLine("ATTENDEE:x@y.z")).partstat);
}

// A duration holds days and seconds apart, because a day follows the wall clock and can last 23 or
// 25 hours. A week becomes seven days. At least one number with its unit is needed, so P1DT is
// read but PT is not.
TEST_F(ICSEventTest, NominalDurations)
{
    struct Case {
        const char* text;
        std::optional<ICSDuration> expected;
    };
    // Time units may come in any order, and repeated units add up: PT5S1H is 5 + 3600 = 3605
    // seconds. The limit is 3660000 days with the seconds included. 3659999 days and 86400 seconds
    // reach it exactly, and one second more is refused; PT316224000001S is 3660000 times 86400,
    // plus one. A number too long for an integer is refused as well.
    const Case cases[] = {
        {"P1D", ICSDuration{1, 0}},
        {"-P1W", ICSDuration{-7, 0}},
        {"+P1W2D", ICSDuration{9, 0}},
        {"PT1H30M", ICSDuration{0, 5400}},
        {"PT5S1H", ICSDuration{0, 3605}},
        {" \tP1DT2H ", ICSDuration{1, 7200}},
        {"P1DT", ICSDuration{1, 0}},
        {"P1D1D", ICSDuration{2, 0}},
        {"PT1HT1M", ICSDuration{0, 3660}},
        {"-PT0S", ICSDuration{0, 0}},
        {"P0010D", ICSDuration{10, 0}},
        {"P3660000D", ICSDuration{3660000, 0}},
        {"P3659999DT86400S", ICSDuration{3659999, 86400}},
        {"P3660001D", std::nullopt},
        {"P3660000DT1S", std::nullopt},
        {"PT316224000001S", std::nullopt},
        {"P99999999999999999999999D", std::nullopt},
        {"P1Y", std::nullopt},
        {"P1M", std::nullopt},
        {"PT1D", std::nullopt},
        {"PT1W", std::nullopt},
        {"P", std::nullopt},
        {"PT", std::nullopt},
        {"P1", std::nullopt},
        {"P1D2", std::nullopt},
        {"PT1.5H", std::nullopt},
        {"P1H", std::nullopt},
        {"P1d", std::nullopt},
        {"p1D", std::nullopt},
        {"P1 D", std::nullopt},
        {"PD", std::nullopt},
        {"P\u0661D", std::nullopt}, // an Arabic-Indic digit is a designator
        {"1D", std::nullopt},
        {"", std::nullopt},
        {"--P1D", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ICSEvent::parseNominalDuration(QString::fromUtf8(c.text)), c.expected) << c.text;
    // A day counts as 86400 seconds here, so the sum is -86400 - 30.
    EXPECT_EQ((ICSDuration{-1, -30}).approximateSeconds(), -86430.0);
}

// Events with the same UID and no RECURRENCE-ID are told apart by an ordinal. The one with a rule
// takes 0 wherever it stands in the list, and the others are numbered after it in list order. If
// none has a rule, the first takes 0.
TEST_F(ICSEventTest, SharedMastersAreNumbered)
{
    const auto event = [](const char* uid, bool hasRule, bool isOverride = false) {
        ICSEvent e;
        e.uid = QString::fromLatin1(uid);
        if (hasRule)
            e.rrule = u"FREQ=DAILY"_s;
        if (isOverride)
            e.recurrenceID = utcValue("2024-01-02T10:00:00Z");
        return e;
    };
    // The ruled a keeps 0, so the plain one before it gets 1. The override of a stays at 0 and is
    // not counted, which is why the warning speaks of 2 events. The three c events have no rule
    // and get 0, 1 and 2.
    QList<ICSEvent> events{event("a", false), event("a", true),        event("b", false), event("c", false),
                           event("c", false), event("a", false, true), event("c", false)};
    ICSEvent::numberSharedMasters(events);
    QList<int> ordinals;
    for (const ICSEvent& e : events)
        ordinals.append(e.masterOrdinal);
    EXPECT_EQ(ordinals, (QList<int>{1, 0, 0, 0, 1, 0, 2}));
    EXPECT_EQ(log.messages(), (QStringList{warning(u"a", u": 2 events share it without RECURRENCE-ID; each is kept"),
                                           warning(u"c", u": 3 events share it without RECURRENCE-ID; each is kept")}));
}

// The property names are tried in a fixed order, not in the order of the lines, and only the first
// property of each name is considered. If its value cannot be opened, the next name gets its turn:
// the sip link under the first name leads on to the https link under the second.
TEST_F(ICSEventTest, ConferenceLinkAndURL)
{
    struct Case {
        const char* name;
        QByteArray lines;
        std::optional<QString> conference;
    };
    const Case cases[] = {
        {"a scheme the launcher cannot open is passed over",
         "X-GOOGLE-CONFERENCE:sip:+1-555-0100@example.com\r\nX-MICROSOFT-ONLINEMEETINGURL:https://teams.example.com/l/"
         "1\r\n",
         u"https://teams.example.com/l/1"_s},
        {"a dial-in opens like a meeting application", "X-GOOGLE-CONFERENCE:tel:+1-555-0100\r\n", u"tel:+1-555-0100"_s},
        {"the first name wins",
         "X-MICROSOFT-ONLINEMEETINGURL:https://b.example\r\nX-GOOGLE-CONFERENCE:https://a.example\r\n",
         u"https://a.example"_s},
        {"only the first property of a name",
         "X-GOOGLE-CONFERENCE:sip:1@a.example\r\nX-GOOGLE-CONFERENCE:https://a.example\r\n", std::nullopt},
        {"a meeting application's scheme", "X-MICROSOFT-SKYPETEAMSMEETINGURL: ZoomMtg://zoom.us/join?confno=1 \r\n",
         u"ZoomMtg://zoom.us/join?confno=1"_s},
        {"no scheme", "X-GOOGLE-CONFERENCE:meet.example.com/abc\r\n", std::nullopt},
        {"not a URL", "X-GOOGLE-CONFERENCE:https://a.example/with space\r\n", std::nullopt},
        {"too long", "X-GOOGLE-CONFERENCE:https://a.example/" + QByteArray(2048, 'x') + "\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Url> url = readWith(c.lines).conferenceURL.toOptional();
        // Compares the link's text, which keeps its spelling: ZoomMtg stays in mixed case, and
        // only the blanks around the value are gone.
        EXPECT_EQ(url ? std::optional<QString>(url->text()) : std::nullopt, c.conference) << c.name;
    }
    // URL takes any scheme, within the same length cap.
    EXPECT_EQ(readWith("URL:tel:+1-555-0100\r\n").url, Url::parse(u"tel:+1-555-0100"));
    // The part before the padding has 18 characters, so this address is 2048 long and accepted;
    // one character more leaves the field absent.
    const QByteArray atCap = "https://a.example/" + QByteArray(2048 - 18, 'x');
    EXPECT_TRUE(readWith("URL:" + atCap + "\r\n").url);
    EXPECT_FALSE(readWith("URL:" + atCap + "x\r\n").url);
}

// RANGE is trimmed and matched in any case, but THISANDPRIOR does not set the flag. A readable
// RECURRENCE-ID is needed too: without one there is no occurrence from which the range could
// start.
TEST_F(ICSEventTest, RecurrenceRange)
{
    EXPECT_TRUE(readWith("RECURRENCE-ID;RANGE= thisandfuture :20240102T100000Z\r\n").recurrenceRangeIsThisAndFuture);
    EXPECT_FALSE(readWith("RECURRENCE-ID;RANGE=THISANDPRIOR:20240102T100000Z\r\n").recurrenceRangeIsThisAndFuture);
    EXPECT_FALSE(readWith("RECURRENCE-ID:20240102T100000Z\r\n").recurrenceRangeIsThisAndFuture);
    EXPECT_FALSE(readWith("RECURRENCE-ID;RANGE=THISANDFUTURE:never\r\n").recurrenceRangeIsThisAndFuture);
    EXPECT_EQ(readWith("RECURRENCE-ID:20240102T100000Z\r\n").recurrenceID, utcValue("2024-01-02T10:00:00Z"));
}

// DTEND takes precedence over DURATION, and an end before the start, from either of them, falls
// back to the start, so that no event runs backwards. With neither, a timed event ends where it
// starts.
TEST_F(ICSEventTest, EndDate)
{
    struct Case {
        const char* name;
        QByteArray lines;
        const char* end;
    };
    // 9:00 on 30 March in Berlin is 08:00 UTC. One day later the clock shows 9:00 again, but that
    // is 07:00 UTC, 23 hours on, while PT24H gives 08:00 UTC. P1DT1H adds the day first and then
    // the hour: 07:00 + 1 hour = 08:00. In the last row 10:00 in Berlin is 09:00 UTC and 05:00 in
    // New York is 10:00 UTC, so the end is an hour after the start although its clock time is
    // smaller.
    const Case cases[] = {
        {"DTEND", "DTSTART:20240101T100000Z\r\nDTEND:20240101T113000Z\r\n", "2024-01-01T11:30:00Z"},
        {"DTEND before DTSTART", "DTSTART:20240101T100000Z\r\nDTEND:20240101T090000Z\r\n", "2024-01-01T10:00:00Z"},
        {"DTEND wins over DURATION", "DTSTART:20240101T100000Z\r\nDTEND:20240101T110000Z\r\nDURATION:PT5H\r\n",
         "2024-01-01T11:00:00Z"},
        {"a negative duration", "DTSTART:20240101T100000Z\r\nDURATION:-PT1H\r\n", "2024-01-01T10:00:00Z"},
        {"no end", "DTSTART:20240101T100000Z\r\n", "2024-01-01T10:00:00Z"},
        // Days follow the start zone's wall clock across the spring change; hours elapse.
        {"a day over the change", "DTSTART;TZID=Europe/Berlin:20240330T090000\r\nDURATION:P1D\r\n",
         "2024-03-31T07:00:00Z"},
        {"24 hours over the change", "DTSTART;TZID=Europe/Berlin:20240330T090000\r\nDURATION:PT24H\r\n",
         "2024-03-31T08:00:00Z"},
        {"a day and an hour", "DTSTART;TZID=Europe/Berlin:20240330T090000\r\nDURATION:P1DT1H\r\n",
         "2024-03-31T08:00:00Z"},
        {"a day in UTC", "DTSTART:20240330T090000Z\r\nDURATION:P1D\r\n", "2024-03-31T09:00:00Z"},
        {"a floating start in the default zone", "DTSTART:20240330T090000\r\nDURATION:P1D\r\n", "2024-03-31T07:00:00Z"},
        // A whole day without an end lasts one calendar day in the default zone (23 hours here).
        {"a whole day", "DTSTART;VALUE=DATE:20240331\r\n", "2024-03-31T22:00:00Z"},
        {"a whole day with DTEND", "DTSTART;VALUE=DATE:20240330\r\nDTEND;VALUE=DATE:20240401\r\n",
         "2024-03-31T22:00:00Z"},
        {"a zoned start, an end in New York",
         "DTSTART;TZID=Europe/Berlin:20240101T100000\r\nDTEND;TZID=America/New_York:20240101T050000\r\n",
         "2024-01-01T10:00:00Z"},
    };
    for (const Case& c : cases) {
        const std::optional<ICSEvent> event = read("UID:e\r\n" + c.lines);
        ASSERT_TRUE(event) << c.name;
        // The zone passed in serves floating and whole-day starts; a start with a zone of its own
        // is counted in that one.
        EXPECT_EQ(Iso8601::format(event->endDate(berlin)), QLatin1String(c.end)) << c.name;
    }
}

// The to-do and the event without a UID are passed over, which leaves two events with the UID a.
// The second has the rule, so it takes ordinal 0 and the first gets 1.
TEST_F(ICSEventTest, EventsOfACalendar)
{
    // The zone Office is 5:30 ahead of UTC, so 10:00 there is 04:30 UTC. The last event has 501
    // attendees with the owner at the end, just past the limit, so the size of its list shows
    // whether the owner was recognised.
    const ICSComponent root = calendar(
        "X-WR-CALNAME: Me@Example.com \r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Office\r\n"
        "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\n"
        "END:VTIMEZONE\r\n"
        "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;TZID=Office:20240101T100000\r\nEND:VEVENT\r\n"
        "BEGIN:VTODO\r\nUID:t\r\nDTSTART:20240101T100000Z\r\nEND:VTODO\r\n"
        "BEGIN:VEVENT\r\nDTSTART:20240101T100000Z\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240102T100000Z\r\nRRULE:FREQ=DAILY\r\n"
        + attendees(501, 501) + "END:VEVENT\r\n");
    // Each call builds a new zone table, so one reading cannot influence the next. The name hides
    // the free function read() within this test.
    const auto read = [&](const std::optional<QString>& owner) {
        ICSTimeZoneTable zones(root, berlin, now);
        return ICSEvent::events(root, zones, owner, MeetingURLExtractor::isOpenableJoinURL);
    };
    const QList<ICSEvent> events = read(std::nullopt);
    ASSERT_EQ(events.size(), 2);
    // The feed's own zone was resolved; the event without a UID was left out; the masters numbered.
    EXPECT_EQ(Iso8601::format(events[0].start.date(QTimeZone::utc())), u"2024-01-01T04:30:00Z"_s);
    EXPECT_EQ(events[0].masterOrdinal, 1);
    EXPECT_EQ(events[1].masterOrdinal, 0);
    // The calendar's name stands in for the owner, so the owner's late entry is kept.
    EXPECT_EQ(events[1].attendees.size(), 501);
    // An owner that is given wins over the calendar's name. This one is not among the attendees,
    // so nobody is added to the 500.
    EXPECT_EQ(read(u"someone@example.com"_s)[1].attendees.size(), 500);

    struct Case {
        const char* name;
        QByteArray calendarName;
        std::optional<QString> owner;
        std::optional<QString> expected;
    };
    // A given owner comes first, in normalised form. If it is blank, the calendar's name is used
    // instead, but only when it looks like an address.
    const Case cases[] = {
        {"the owner given", "X-WR-CALNAME:team@example.com\r\n", u" MAILTO:Me@Example.com"_s, u"me@example.com"_s},
        {"a blank owner", "X-WR-CALNAME:Team@Example.com\r\n", u"  "_s, u"team@example.com"_s},
        {"a name that is no address", "X-WR-CALNAME:Team calendar\r\n", std::nullopt, std::nullopt},
        {"no name", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ICSEvent::ownerAddress(calendar(c.calendarName), c.owner), c.expected) << c.name;
}

// Every event of a body as the feed store reads it, from the index of the body, and as the tree
// of its text gives it; with the zone tables' findings.
struct BothReadings {
    QList<ICSEvent> indexed;
    QList<ICSEvent> tree;
    QHash<QString, int> indexedFirstYears;
    QHash<QString, int> treeFirstYears;
};

// The first way indexes the body and reads each event's lines through that index; the second turns
// the body into text and parses it into a tree. Each has its own zone table, but both get the same
// owner, default zone, instant and link check, so that a difference points to the reading itself.
BothReadings readBothWays(const QByteArray& body)
{
    BothReadings both;
    const ICSParseResult<ICSFeedIndex> index = ICSParser::index(body, nullptr);
    const ICSParseResult<QByteArray> text = ICSParser::text(body);
    const ICSParseResult<ICSComponent> root = ICSParser::parse(text.value(), nullptr, true, true);
    // A body must be accepted by both ways or refused by both. After a refusal the lists come back
    // empty, so a caller that expects events has to check for them.
    EXPECT_EQ(index.hasValue(), root.hasValue());
    if (!index || !root)
        return both;
    const ICSFeedIndex& feed = index.value();
    ICSTimeZoneTable indexedZones(feed, berlin, now);
    // Shared by all events of this body and gone with it, so nothing carries over to the next one.
    ICSLineCache cache;
    for (const ICSFeedIndex::Event& event : feed.events)
        ICSEvent::appendFrom(both.indexed, ICSEventLines(feed, event, cache), indexedZones, u"owner@example.com"_s,
                             MeetingURLExtractor::isOpenableJoinURL);
    // appendFrom handles one event at a time, while the ordinals need the finished list.
    // ICSEvent::events does its own numbering, so the tree needs no such call.
    ICSEvent::numberSharedMasters(both.indexed);
    ICSTimeZoneTable treeZones(root.value(), berlin, now);
    both.tree = ICSEvent::events(root.value(), treeZones, u"owner@example.com"_s, MeetingURLExtractor::isOpenableJoinURL);
    // Copied after both lists are built, so that anything the reading of events added to the
    // tables is included.
    both.indexedFirstYears = indexedZones.firstYears();
    both.treeFirstYears = treeZones.firstYears();
    return both;
}

// Each row holds something the two ways could treat differently, such as folds, quotes, nesting,
// letter case, encodings or the place of a zone. They are compared with each other and not with
// fixed values.
TEST(ICSIndexedEvents, AreTheEventsOfTheTree)
{
    // Refers to the zone Private, which the row using it defines only afterwards. A reader that
    // resolved zones as it went along would miss the +0300 offset.
    const QByteArray event = "BEGIN:VEVENT\r\nUID:e1\r\nDTSTART;TZID=Private:20240301T100000\r\nSUMMARY:One\r\n"
                             "END:VEVENT\r\n";
    const QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:Private\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                            "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    struct Case {
        const char* name;
        QByteArray body;
    };
    // A fold is a line break followed by a blank or a tab; the first row puts one between the two
    // bytes of an accented letter. The brace, grave, at sign and bracket stand right beside the
    // letters in ASCII, so they expose a case-blind comparison whose range is one too wide. Two
    // literals are split because the B or D after a hex escape would otherwise be read as another
    // hex digit.
    const Case cases[] = {
        {"folds anywhere, even inside a name, a parameter and a multi-byte character",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nU\r\n ID:folded\r\nDTST\r\n\tART;TZ\r\n ID=Europe/Berlin:20240301T1000\r\n 00\r\n"
         "SUMMARY:R\xC3\r\n \xA9sum\xC3\xA9 \\, \\n\r\n more\r\nATTENDEE;CN=\"Roe\r\n , R\":mailto:r@example.com\r\n"
         "END:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"folded lines whose colon comes after the fold, with quoted runs on either side of it",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:colons\r\nDTSTART:20240301T100000Z\r\n"
         "ATTENDEE;CN=\"Roe: R\";ROLE=CHAIR\r\n ;PARTSTAT=x:mailto:roe@example.com\r\n"
         "ATTENDEE;CN=\"Doe;\r\n J: x\";PARTSTAT=ACCEPTED\r\n :mailto:doe@example.com\r\n"
         "ORGANIZER;CN=O\r\n\t:mailto:o@example.com\r\nATTENDEE;CN=no colon\r\n at all\r\n"
         "ATTENDEE;CN=\"only: quoted\r\n colons:\"\r\n"
         "LOCA\r\n TION;X=1:Room\r\nSUMMARY;LANGUAGE=en\r\n \"quoted\r\n  : still\":Title\r\n"
         "DESCRIPTION;X=\"\r\n :\":Notes\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"an alarm's own properties, a nested event and an event in a zone",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:outer\r\nDTSTART:20240301T100000Z\r\nBEGIN:VALARM\r\n"
         "SUMMARY:Alarm\r\nDESCRIPTION:Alarm\r\nEND:VALARM\r\nBEGIN:VEVENT\r\nUID:inner\r\nDTSTART:20240302T100000Z\r\n"
         "END:VEVENT\r\nLOCATION:Room\r\nEND:VEVENT\r\nBEGIN:VTIMEZONE\r\nTZID:X\r\nBEGIN:VEVENT\r\nUID:z\r\n"
         "DTSTART:20240303T100000Z\r\nEND:VEVENT\r\nEND:VTIMEZONE\r\nEND:VCALENDAR\r\n"},
        {"an END that closes an open alarm, and lower-case names",
         "BEGIN:VCALENDAR\r\nbegin:vevent\r\nuid:a\r\ndtstart:20240301T100000Z\r\nBEGIN:VALARM\r\nSUMMARY:Alarm\r\n"
         "end:vevent\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART:20240301\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"masters sharing a UID, a byte-order mark and bare line ends",
         "\xEF\xBB\xBF" "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:m\nDTSTART:20240301T100000Z\nEND:VEVENT\r"
         "BEGIN:VEVENT\nUID:m\nDTSTART:20240308T100000Z\nRRULE:FREQ=WEEKLY\nEND:VEVENT\nEND:VCALENDAR\n"},
        {"names that upper-case to known ones (dotless i, long s)",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nU\xC4\xB1" "D:dotless\r\nDTSTART:20240301T100000Z\r\n\xC5\xBFUMMARY:Long s\r\n"
         "END:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"mixed-case names, and names a byte beside a letter away from known ones",
         "BEGIN:VCALENDAR\r\nBegin:VEvent\r\nuId:mixed\r\nDtStart:20240301T100000Z\r\nSummar{:brace\r\n"
         "SUMMAR`:grave\r\n@TTENDEE:mailto:at@example.com\r\nATTENDE[:mailto:bracket@example.com\r\n"
         "sUmMaRy:Mixed\r\nlocation:Room\r\nEnd:VEvent\r\nEND:VCALENDAR\r\n"},
        {"not UTF-8", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:l\r\nDTSTART:20240301T100000Z\r\nSUMMARY:Caf\xE9\r\n"
                      "END:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"a private zone defined after its events", "BEGIN:VCALENDAR\r\n" + event + zone + "END:VCALENDAR\r\n"},
        {"components deeper than the reader keeps",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:d\r\nDTSTART:20240301T100000Z\r\nBEGIN:A\r\nBEGIN:B\r\nBEGIN:C\r\n"
         "BEGIN:D\r\nBEGIN:E\r\nBEGIN:F\r\nBEGIN:G\r\nSUMMARY:Deep\r\nEND:G\r\nEND:F\r\nEND:E\r\nEND:D\r\nEND:C\r\n"
         "END:B\r\nEND:A\r\nSUMMARY:Shallow\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BothReadings both = readBothWays(c.body);
        // Two empty lists would compare equal, so each row must yield at least one event.
        EXPECT_FALSE(both.tree.isEmpty());
        EXPECT_EQ(both.indexed, both.tree);
        EXPECT_EQ(both.indexedFirstYears, both.treeFirstYears);
    }
}

// Makes the same comparison on exported calendars. The folders are searched at run time, so a new
// .ics file in either of them is covered without a change here.
TEST(ICSIndexedEvents, OfRealExportsAreTheEventsOfTheTree)
{
    QStringList paths;
    for (const QString& folder : {test::projectFixturePath(u"CalendarLinks"_s), test::sharedFixturePath(u"ics"_s)}) {
        // An empty path means the shared fixtures are not there, so there is nothing to search.
        if (folder.isEmpty())
            continue;
        QDirIterator files(folder, {u"*.ics"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            paths.append(files.next());
    }
    // Shows the smaller scope in the output, as missing shared files do not fail the test.
    if (test::sharedFixturePath(u"ics"_s).isEmpty())
        std::puts("No shared fixtures beside the repository: only the project's own exports are compared");
    // Without as_const, the loop over a non-const Qt list could detach it and copy the paths.
    for (const QString& path : std::as_const(paths)) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Unlike in the table above, a calendar without events is accepted here, as long as both
        // ways agree.
        const BothReadings both = readBothWays(file.readAll());
        EXPECT_EQ(both.indexed, both.tree);
        EXPECT_EQ(both.indexedFirstYears, both.treeFirstYears);
    }
}

} // namespace
} // namespace vantory
