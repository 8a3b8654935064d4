/*
 * Checks how calendar bytes become a component tree, one stage at a time: unfolding and decoding,
 * splitting into lines, reading one content line, then building nested components. The later tests
 * mostly go through readFeed, which chains ICSParser::text and ICSParser::parse, so they also
 * cover the hand-over between the two. Errors are compared by value, because notICalendar and
 * tooComplex stand for different outcomes. Deadlines run on made-up clocks, so no test waits for
 * real time.
 */
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"

#include "TestSupport/Fixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>

namespace vantory {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened reads as empty bytes, which readFeed reports as notICalendar, so a
// missing fixture fails at the test's hasValue check.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the feed path does: unfold the bytes, then read them strictly.
ICSParseResult<ICSComponent> readFeed(const QByteArray& body, ICSExpansionDeadline* deadline = nullptr)
{
    const ICSParseResult<QByteArray> unfolded = ICSParser::text(body, deadline);
    // An error from unfolding, such as an expired deadline, is passed on unchanged and parse is
    // not run.
    if (!unfolded)
        return *unfolded.error();
    // The first true makes a missing END:VCALENDAR an error; MissingEndOfCalendar shows both
    // settings.
    return ICSParser::parse(unfolded.value(), deadline, true, true);
}

QByteArray calendarWithEvents(int events)
{
    QByteArray text = "BEGIN:VCALENDAR\r\n";
    // An event takes 32 bytes plus the digits of its UID, so 40 is enough for numbers of up to
    // eight digits. The two calendar lines take 32 of the 64 extra bytes.
    text.reserve(events * 40 + 64);
    for (int i = 0; i < events; ++i)
        text += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

// Lists direct children only, in the order of the text, so a VALARM inside a VEVENT does not show
// up in the calendar's list.
QStringList childNames(const ICSComponent& component)
{
    QStringList names;
    for (const ICSComponent& child : component.children)
        names.append(child.name);
    return names;
}

TEST(ICSParserText, UnfoldsBytesBeforeDecoding)
{
    struct Case {
        const char* label;
        QByteArray body;
        QByteArray expected; // UTF-8
    };
    // A fold is a line end plus one space or tab, and exactly that is removed; a second space is
    // text. Unfolding must come before decoding, since a fold may split a character: C3 and A9
    // form one letter only once they are joined. The Latin-1 fallback covers the whole text, so in
    // the last case even the valid pair C3 A9 turns into two characters. In the sixteen-byte case
    // the first CR is byte 15 and its LF is byte 16.
    const Case cases[] = {
        {"empty body", "", ""},
        {"CRLF fold", "A\r\n B", "AB"},
        {"LF fold with a tab", "A\n\tB", "AB"},
        {"CR fold", "A\r B", "AB"},
        {"two spaces keep one", "A\r\n  B", "A B"},
        {"fold at the very end", "A\r\n ", "A"},
        {"plain line ends stay", "A\r\nB\nC\rD", "A\r\nB\nC\rD"},
        {"only the last of two line ends folds", "A\r\n\r\n B", "A\r\nB"},
        {"fold inside a UTF-8 sequence", "SUMMARY:Caf\xC3\r\n \xA9", "SUMMARY:Caf\xC3\xA9"},
        {"folds at sixteen-byte blocks' edges", "0123456789abcde\r\n 0123456789abcdef\n\tX\r\n",
         "0123456789abcde0123456789abcdefX\r\n"},
        {"invalid UTF-8 reads as Latin-1", "SUMMARY:Caf\xE9", "SUMMARY:Caf\xC3\xA9"},
        {"one bad byte makes the whole text Latin-1", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ICSParseResult<QByteArray> result = ICSParser::text(c.body);
        ASSERT_TRUE(result.hasValue());
        EXPECT_EQ(result.value(), c.expected);
    }
}

TEST(ICSParserText, BodyWithoutFoldsIsNotCopied)
{
    // The append gives body an allocated buffer in place of the literal's static data. Equal data
    // pointers below then show that the result shares this buffer.
    const QByteArray body = QByteArrayLiteral("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n").append("X", 1);
    const ICSParseResult<QByteArray> result = ICSParser::text(body);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().constData(), body.constData());
}

TEST(ICSParserText, ExpiredDeadlineStopsAtTheFirstLineEnd)
{
    // The clock stands still at zero and the budget is an hour, so only the call to expire can end
    // this deadline.
    ICSExpansionDeadline deadline(1h, ICSClock{[] { return ICSClock::Duration(0); }});
    deadline.expire();
    EXPECT_EQ(ICSParser::text("BEGIN:VCALENDAR\r\n", &deadline).error(), ICSParseError::tooComplex);
    // This text has no line end at all, so parse must notice the deadline without reaching one.
    // The strict flag is off, which keeps the missing END from being an error of its own.
    EXPECT_EQ(ICSParser::parse("BEGIN:VCALENDAR", &deadline, false, true).error(), ICSParseError::tooComplex);
}

TEST(ICSParserText, DeadlineRunningOutMidwayFailsTheRead)
{
    // Each reading of this clock is a second later; the budget allows one reading.
    auto seconds = std::make_shared<int>(0);
    // The count is held through a shared pointer, so copies of the clock function advance the same
    // number; an int captured by value would be counted separately in each copy.
    ICSExpansionDeadline deadline(1500ms,
                                  ICSClock{[seconds] { return ICSClock::Duration(std::chrono::seconds(++*seconds)); }});
    // 2000 events make 6002 lines, which leaves plenty of chances to read the clock again after
    // the work has begun.
    EXPECT_EQ(readFeed(calendarWithEvents(2000), &deadline).error(), ICSParseError::tooComplex);
}

TEST(ICSParserLines, SplitsAndJoinsLines)
{
    struct Case {
        const char* label;
        QByteArray text;
        bool unfolding;
        QList<QByteArray> expected;
    };
    // With unfolding on, a line that starts with a space or tab loses that character and joins the
    // line before it. After an empty line it joins that empty line, so B comes out alone and
    // without its space. The very first line has nothing to join and keeps its white space. With
    // unfolding off, continuations arrive as lines of their own with the white space still there.
    const Case cases[] = {
        {"every kind of line end", "A\r\nB\nC\rD", true, {"A", "B", "C", "D"}},
        {"continuations joined", "A\r\n B\r\n\tC\r\nD", true, {"ABC", "D"}},
        {"continuations kept apart", "A\r\n B\r\n\tC", false, {"A", " B", "\tC"}},
        {"a first line with white space is whole", " X\r\nY", true, {" X", "Y"}},
        {"empty lines are skipped", "A\r\n\r\n\nB\r\n", true, {"A", "B"}},
        {"a continuation after an empty line", "A\r\n\r\n B", true, {"A", "B"}},
        // Line ends are searched sixteen bytes at a time: ends on and across the blocks' edges.
        {"CR LF split by a block's edge", "0123456789abcde\r\nX\r\n 0123456789ab\r\n\tY", true,
         {"0123456789abcde", "X0123456789abY"}},
        {"lone ends at a block's edge", "0123456789abcdef\r0123456789abcde\nZ\n", true,
         {"0123456789abcdef", "0123456789abcde", "Z"}},
        {"a long line without an end", "0123456789abcdef0123456789abcdef0123456789", true,
         {"0123456789abcdef0123456789abcdef0123456789"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QList<QByteArray> lines;
        const auto error = ICSParser::forEachUnfoldedLine(c.text, nullptr, c.unfolding, [&lines](QByteArrayView line) {
            // The view does not own its bytes, so a line kept beyond the handler call is copied.
            lines.append(line.toByteArray());
            // True asks for the next line.
            return ICSParseResult<bool>(true);
        });
        // An empty optional means that the walk ended without an error.
        EXPECT_FALSE(error.has_value());
        EXPECT_EQ(lines, c.expected);
    }
}

TEST(ICSParserLines, HandlerStopsOrFails)
{
    QList<QByteArray> lines;
    ICSParser::forEachUnfoldedLine("A\nB\nC", nullptr, true, [&lines](QByteArrayView line) {
        lines.append(line.toByteArray());
        // False for B ends the walk early: B itself has been handled, C is never delivered.
        return ICSParseResult<bool>(line != "B");
    });
    EXPECT_EQ(lines, (QList<QByteArray>{"A", "B"}));

    const auto error = ICSParser::forEachUnfoldedLine(
        "A\nB", nullptr, true, [](QByteArrayView) { return ICSParseResult<bool>(ICSParseError::notICalendar); });
    // An error returned by the handler comes back as the result of the whole walk.
    EXPECT_EQ(error, ICSParseError::notICalendar);
}

struct LineCase {
    const char* line;
    // Empty when the line must be rejected as a content line.
    std::optional<ICSProperty> expected;
};

TEST(ICSParserLine, ContentLines)
{
    using Map = QMap<QString, QString>;
    // The name is given as the parser should return it, trimmed and in upper case; nothing is
    // normalised here.
    const auto property = [](const char* name, Map parameters, const char* value) {
        return std::optional<ICSProperty>(
            ICSProperty{QString::fromUtf8(name), std::move(parameters), QString::fromUtf8(value)});
    };
    // Property and parameter names are trimmed and upper-cased, but values keep their spaces.
    // Quotes are removed only when they enclose the whole parameter value, so "a,b",c keeps them.
    // Inside quotes, semicolons and colons do not separate. When a parameter repeats, the last one
    // wins. One without an equals sign or without a name is dropped, while P= stays with an empty
    // value. A caret escape gives a quote, a line feed or a caret; before any other character, or
    // at the end, the caret stays.
    const LineCase cases[] = {
        {"SUMMARY:Hello", property("SUMMARY", {}, "Hello")},
        {"summary\t:  Hello ", property("SUMMARY", {}, "  Hello ")},
        {"X:a:b", property("X", {}, "a:b")},
        {"X:", property("X", {}, "")},
        {"DESCRIPTION;ALTREP=\"cid:part1\":Agenda", property("DESCRIPTION", {{"ALTREP", "cid:part1"}}, "Agenda")},
        {"X-FOO;P=\"a;b\":v", property("X-FOO", {{"P", "a;b"}}, "v")},
        {"X-FOO;A=1;A=2:v", property("X-FOO", {{"A", "2"}}, "v")},
        {"X-FOO;B:v", property("X-FOO", {}, "v")},
        {"X-FOO;=1;P=:v", property("X-FOO", {{"P", ""}}, "v")},
        {"X-FOO;P=1;:v", property("X-FOO", {{"P", "1"}}, "v")},
        {"x-foo ; tz id = Europe/Berlin :v", property("X-FOO", {{"TZ ID", " Europe/Berlin "}}, "v")},
        {"X-FOO;P=\"a,b\",c:v", property("X-FOO", {{"P", "\"a,b\",c"}}, "v")},
        {"X-FOO;P=\"\":v", property("X-FOO", {{"P", ""}}, "v")},
        {"X-FOO;P=a\"b\"c:v", property("X-FOO", {{"P", "a\"b\"c"}}, "v")},
        {"X-FOO;P=^'x^':v", property("X-FOO", {{"P", "\"x\""}}, "v")},
        {"X-FOO;P=a^nb^Nc:v", property("X-FOO", {{"P", "a\nb\nc"}}, "v")},
        {"X-FOO;P=^x^^y^:v", property("X-FOO", {{"P", "^x^y^"}}, "v")},
        {"X-FOO;P=\"abcdefg^'hijklmno^^pqrstu^x\":v", property("X-FOO", {{"P", "abcdefg\"hijklmno^pqrstu^x"}}, "v")},
        {"\xC2\xA0SUMMARY\xE2\x80\x83:x", property("SUMMARY", {}, "x")},
        {"X;CN=J\xC3\xB6rg:\xC3\xA9t\xC3\xA9", property("X", {{"CN", "J\xC3\xB6rg"}}, "\xC3\xA9t\xC3\xA9")},
        {"NO COLON HERE", std::nullopt},
        {"X;P=\":v", std::nullopt}, // the quote never closes, so the colon is quoted
        {":value", std::nullopt},
        {" \t;P=1:value", std::nullopt},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ICSParser::parseLine(c.line), c.expected);
    }
}

TEST(ICSParserParse, EmptyTextIsNotACalendar)
{
    EXPECT_EQ(readFeed("").error(), ICSParseError::notICalendar);
    EXPECT_EQ(ICSParser::parse("").error(), ICSParseError::notICalendar);
    // A complete event is not enough: without a BEGIN:VCALENDAR there is no root to return.
    EXPECT_EQ(ICSParser::parse("BEGIN:VEVENT\r\nEND:VEVENT\r\n").error(), ICSParseError::notICalendar);
}

TEST(ICSParserParse, ToleratesCaseBomAndStrayLines)
{
    // Everything before the calendar's BEGIN is skipped, even a complete event. Inside it, a line
    // without a colon and an END that matches no open component are ignored. Component names are
    // trimmed and compared without regard to case.
    const QByteArray text = "\xEF\xBB\xBF"
                            "SUMMARY:before the calendar\r\n"
                            "BEGIN:VEVENT\r\nUID:outside\r\nEND:VEVENT\r\n"
                            "begin:vcalendar\r\n"
                            "X-WR-CALNAME:Inside\r\n"
                            "no colon on this line\r\n"
                            "END:VTODO\r\n"
                            "Begin: VEvent \r\nUID:inside\r\nend:vevent\r\n"
                            "End:VCalendar\r\n";
    const ICSParseResult<ICSComponent> root = readFeed(text);
    ASSERT_TRUE(root.hasValue());
    EXPECT_EQ(root->name, QStringLiteral("VCALENDAR"));
    // Just one property remains, so neither the early SUMMARY nor the line without a colon was
    // added to the root.
    ASSERT_EQ(root->properties.size(), 1);
    EXPECT_EQ(root->properties.first().name, QStringLiteral("X-WR-CALNAME"));
    ASSERT_EQ(childNames(*root), QStringList{QStringLiteral("VEVENT")});
    // Two events appear in the text; the UID tells which one was kept.
    EXPECT_EQ(root->children.first().first(u"UID")->value, QStringLiteral("inside"));
}

TEST(ICSParserParse, EndClosesInnerComponentsAndStopsAtTheFirstCalendar)
{
    // END:VCALENDAR arrives while VALARM and VEVENT are still open. It closes both, and each stays
    // attached to its parent. Reading then stops, so the second calendar adds nothing to the
    // result.
    const QByteArray text = "BEGIN:VCALENDAR\r\n"
                            "BEGIN:VEVENT\r\nUID:a\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                            "END:VCALENDAR\r\n"
                            "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:second\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const ICSParseResult<ICSComponent> root = readFeed(text);
    ASSERT_TRUE(root.hasValue());
    ASSERT_EQ(childNames(*root), QStringList{QStringLiteral("VEVENT")});
    const ICSComponent& event = root->children.first();
    EXPECT_EQ(event.first(u"uid")->value, QStringLiteral("a"));
    EXPECT_EQ(childNames(event), QStringList{QStringLiteral("VALARM")});
}

TEST(ICSParserParse, MissingEndOfCalendar)
{
    const QByteArray text = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\n";
    // The strict reading wants END:VCALENDAR, so a text cut off in the middle is refused as a
    // whole.
    EXPECT_EQ(ICSParser::parse(text, nullptr, true, false).error(), ICSParseError::notICalendar);
    // The lenient reading closes whatever is open where the text stops, which keeps the event
    // together with the UID read so far.
    const ICSParseResult<ICSComponent> root = ICSParser::parse(text, nullptr, false, false);
    ASSERT_TRUE(root.hasValue());
    ASSERT_EQ(childNames(*root), QStringList{QStringLiteral("VEVENT")});
    EXPECT_EQ(root->children.first().properties.size(), 1);
}

TEST(ICSParserParse, ComponentsBeyondTheDepthLimitAreDropped)
{
    const ICSParseResult<ICSComponent> root =
        readFeed(readFile(test::projectFixturePath("CalendarLinks/deep-nesting.ics")));
    ASSERT_TRUE(root.hasValue());
    const ICSComponent* level = &root.value();
    // The calendar itself is level 1, so the loop steps down through seven nested components to
    // level 8.
    for (int depth = 2; depth <= 8; ++depth) {
        ASSERT_EQ(level->children.size(), 1) << depth;
        level = &level->children.first();
        EXPECT_EQ(level->name, QStringLiteral("X-LEVEL%1").arg(depth));
    }
    // The eighth holds nothing of the ninth, and gets the property after the ninth's END.
    EXPECT_TRUE(level->children.isEmpty());
    // The reader has to match the END of the dropped ninth component as well. Otherwise that END
    // would close the eighth, and X-AFTER would land on the wrong level.
    ASSERT_EQ(level->properties.size(), 1);
    EXPECT_EQ(level->properties.first().name, QStringLiteral("X-AFTER"));
}

TEST(ICSParserParse, EventLimit)
{
    const ICSParseResult<ICSComponent> atLimit = readFeed(calendarWithEvents(ICSParser::maxEvents));
    ASSERT_TRUE(atLimit.hasValue());
    EXPECT_EQ(atLimit->children.size(), ICSParser::maxEvents);
    // One event too many fails the whole read; the list is not cut to the limit.
    EXPECT_EQ(readFeed(calendarWithEvents(ICSParser::maxEvents + 1)).error(), ICSParseError::tooComplex);
}

TEST(ICSParserParse, DroppedEventsDoNotCountTowardsTheLimit)
{
    QByteArray text = "BEGIN:VCALENDAR\r\n";
    // Seven levels below the calendar bring the depth to eight, so each event that follows would
    // be a ninth level and is dropped.
    for (int depth = 2; depth <= 8; ++depth)
        text += "BEGIN:X-LEVEL\r\n";
    // The loop includes maxEvents itself, which makes one event more than the limit allows.
    for (int i = 0; i <= ICSParser::maxEvents; ++i)
        text += "BEGIN:VEVENT\r\nEND:VEVENT\r\n";
    // This single END also closes the seven levels left open, so the strict read succeeds.
    text += "END:VCALENDAR\r\n";
    EXPECT_TRUE(readFeed(text).hasValue());
}

TEST(ICSParserParse, RepeatedAndDistinctLinesBeyondTheSharingLimitReadAlike)
{
    // Names, parameter lists and short values are shared within a parse up to a limit; lines past
    // it must read the same.
    QByteArray text = "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < 6000; ++i) {
        const QByteArray n = QByteArray::number(i);
        // For 7 the line is X-P7;K7="v^'7";TZID=Europe/Berlin:7, which reads as the parameter K7
        // with v"7 and the value 7. The TZID repeats on each line while the rest differs, so
        // repeated and distinct strings are mixed.
        text += "X-P" + n + ";K" + n + "=\"v^'" + n + "\";TZID=Europe/Berlin:" + n + "\r\n";
    }
    text += "END:VCALENDAR\r\n";
    const ICSParseResult<ICSComponent> root = ICSParser::parse(text);
    ASSERT_TRUE(root.hasValue());
    ASSERT_EQ(root->properties.size(), 6000);
    // Looks at the first and the last property and at two neighbours around 4096.
    for (const int i : {0, 4095, 4096, 5999}) {
        const QString n = QString::number(i);
        const ICSProperty expected{"X-P" + n, {{"K" + n, "v\"" + n}, {"TZID", "Europe/Berlin"}}, n};
        EXPECT_EQ(root->properties[i], expected) << i;
    }
}

TEST(ICSParserParse, TeamFeedEndToEnd)
{
    const ICSParseResult<ICSComponent> root =
        readFeed(readFile(test::projectFixturePath("CalendarLinks/team-calendar.ics")));
    ASSERT_TRUE(root.hasValue());
    EXPECT_EQ(childNames(*root), (QStringList{"VTIMEZONE", "VEVENT", "VEVENT", "VEVENT"}));
    const ICSComponent& standup = root->children[1];
    EXPECT_EQ(standup.first(u"DTSTART")->parameters.value("TZID"), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(standup.first(u"DESCRIPTION")->parameters.value("ALTREP"), QStringLiteral("cid:part1"));
    // The semicolon is part of the parameter's value and must not start another parameter.
    EXPECT_EQ(standup.first(u"LOCATION")->parameters.value("X-NOTE"), QStringLiteral("Room 1; east"));
    // Only the first colon outside quotes ends the name and parameters, so those in the address
    // stay in the value.
    EXPECT_EQ(standup.first(u"LOCATION")->value, QStringLiteral("https://meet.example.com/abc-defg-hij"));

    const ICSComponent& review = root->children[2];
    EXPECT_EQ(review.first(u"SUMMARY")->value, QStringLiteral("Caf\u00e9 review"));
    // value holds the text as it was written; textValue resolves the escapes, here giving a real
    // line feed and a plain comma.
    EXPECT_EQ(review.first(u"DESCRIPTION")->textValue(),
              QStringLiteral("Join: https://zoom.example.com/j/123456789\nPasscode: 42, see the notes"));
    EXPECT_EQ(review.first(u"ATTENDEE")->parameters.value("CN"), QStringLiteral("Doe, Jane"));
    EXPECT_EQ(childNames(review), QStringList{QStringLiteral("VALARM")});
}

TEST(ICSParserParse, Latin1Body)
{
    const ICSParseResult<ICSComponent> root =
        readFeed(readFile(test::projectFixturePath("CalendarLinks/latin1-body.ics")));
    ASSERT_TRUE(root.hasValue());
    // ICSParser::text has already turned the Latin-1 bytes into UTF-8, so parse and the accessors
    // need no special handling of them.
    EXPECT_EQ(root->calendarName(), QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(root->children.first().first(u"SUMMARY")->value, QStringLiteral("R\u00e9union"));
}

TEST(ICSParserParse, RealWorldFeeds)
{
    struct Case {
        const char* file;
        // Counts only events directly below the calendar.
        qsizetype events;
        // Empty when calendarName must find no usable name.
        std::optional<QString> name;
    };
    const Case cases[] = {
        {"ics/daylight_saving_time.ics", 64, QStringLiteral("machBar - \u00d6ffentlich")},
        {"ics/Germany_Holidays.ics", 34, QStringLiteral("Germany Holidays")},
        {"ics/fablab_cottbus.ics", 28, std::nullopt},
        {"ics/no_events.ics", 0, QStringLiteral("test")},
        {"ics/subcomponents.ics", 1, std::nullopt},
    };
    // These calendars are optional, so the test is skipped without them instead of failing.
    if (test::sharedFixturePath("ics").isEmpty())
        GTEST_SKIP() << "the shared real-world iCalendar files are not beside the repository";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ICSParseResult<ICSComponent> root = readFeed(readFile(test::sharedFixturePath(c.file)));
        ASSERT_TRUE(root.hasValue());
        EXPECT_EQ(childNames(*root).count(QStringLiteral("VEVENT")), c.events);
        EXPECT_EQ(root->calendarName(), c.name);
    }
    // A folded description whose continuation starts with two spaces keeps one of them.
    const ICSParseResult<ICSComponent> root =
        readFeed(readFile(test::sharedFixturePath("ics/daylight_saving_time.ics")));
    ASSERT_TRUE(root.hasValue());
    EXPECT_EQ(root->first(u"X-WR-CALDESC")->textValue(),
              QStringLiteral("Alle \u00f6ffentlichen Termine der Potsdamer machBar dem fabLab vom "
                             "Wissenschaftsladen Potsdam e.V."));
}

} // namespace
} // namespace vantory
