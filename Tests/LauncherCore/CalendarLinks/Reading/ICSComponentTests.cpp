/*
 * Checks name lookup on a parsed component and the clean-up of calendar names, colours and text
 * values. The component tests wrap property lines in a small calendar and read them with the real
 * parser, so a failure there can come from parsing as well as from the accessor. The escape test
 * builds its ICSProperty directly.
 */
#include "LauncherCore/CalendarLinks/Reading/ICSComponent.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

// Each property line must bring its own line end, or END:VCALENDAR would become part of its value.
// A failed parse gives an empty component.
ICSComponent calendarWith(const QByteArray& properties)
{
    const ICSParseResult<ICSComponent> root =
        ICSParser::parse("BEGIN:VCALENDAR\r\n" + properties + "END:VCALENDAR\r\n");
    return root.hasValue() ? root.value() : ICSComponent{};
}

TEST(ICSComponent, LookupsUpperCaseTheNameAndStayInTheComponent)
{
    const ICSComponent root = calendarWith("X-A:1\r\nx-b:2\r\nX-A:3\r\nBEGIN:VEVENT\r\nX-C:4\r\nEND:VEVENT\r\n");
    ASSERT_NE(root.first(u"x-a"), nullptr);
    EXPECT_EQ(root.first(u"x-a")->value, QStringLiteral("1"));
    EXPECT_EQ(root.first(u"X-B")->value, QStringLiteral("2"));
    EXPECT_EQ(root.all(u"X-a").size(), 2);
    EXPECT_EQ(root.all(u"X-A").last().value, QStringLiteral("3"));
    // X-C exists only inside the VEVENT, so a lookup on the calendar must not descend into
    // children.
    EXPECT_EQ(root.first(u"X-C"), nullptr);
    EXPECT_TRUE(root.all(u"X-C").isEmpty());
}

TEST(ICSComponent, CalendarName)
{
    struct Case {
        QByteArray line;
        std::optional<QString> expected;
    };
    // Escapes are resolved before the ends are trimmed: in the third case both \n become line
    // feeds and then go with the space. A name that is blank after trimming counts as absent, not
    // as an empty string.
    const Case cases[] = {
        {"X-WR-CALNAME:Team\\, Ops\r\n", QStringLiteral("Team, Ops")},
        {"X-WR-CALNAME: \t Team \r\n", QStringLiteral("Team")},
        {"X-WR-CALNAME:\\n Team\\n\r\n", QStringLiteral("Team")},
        {"X-WR-CALNAME:   \r\n", std::nullopt},
        {"X-WR-CALNAME:\r\n", std::nullopt},
        {"X-WR-CALDESC:not a name\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(calendarWith(c.line).calendarName(), c.expected);
    }
}

TEST(ICSComponent, CalendarColor)
{
    struct Case {
        QByteArray value;
        std::optional<QString> expected;
    };
    // One leading # is optional, and six or eight hex digits must follow; the last two of eight
    // are cut, so 1badf8ff gives #1BADF8. Seven or ten digits fail.
    const Case cases[] = {
        {"#1badf8ff", QStringLiteral("#1BADF8")},
        {"1BADF8", QStringLiteral("#1BADF8")},
        {"  #1badf8\t", QStringLiteral("#1BADF8")},
        // Full-width digits and letters become ASCII, so any colour parser can read the result.
        {"#\xEF\xBC\x91\xEF\xBD\x82\xEF\xBC\xA1\xEF\xBD\x84\xEF\xBC\x98\xEF\xBC\x90", QStringLiteral("#1BAD80")},
        {"#1badf", std::nullopt},
        {"##1badf8", std::nullopt},
        {"#1badf8f", std::nullopt},
        {"#1badg8", std::nullopt},
        {"#1badf8ff00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(calendarWith("X-APPLE-CALENDAR-COLOR:" + c.value + "\r\n").calendarColorHex(), c.expected);
    }
    EXPECT_EQ(calendarWith("").calendarColorHex(), std::nullopt);
}

TEST(ICSProperty, TextValueEscapes)
{
    struct Case {
        const char* value;
        const char* expected;
    };
    // The text is read from left to right, so an escaped backslash before n stays a backslash and
    // an n. An unknown escape loses its backslash, while a lone one at the end is kept.
    const Case cases[] = {
        {"plain", "plain"}, {"a\\nb\\Nc", "a\nb\nc"}, {"a\\,b\\;c\\\\d", "a,b;c\\d"},
        {"\\x", "x"},       {"end\\", "end\\"},       {"\\\\n", "\\n"},
        // Long runs are copied in blocks of eight characters: escapes on either side of a block's
        // edge, one ending the text, and runs of escapes.
        {"1234567\\,89abcdef\\;", "1234567,89abcdef;"},
        {"12345678\\n9abcdefgh\\", "12345678\n9abcdefgh\\"},
        {"r\xC3\xA9sum\xC3\xA9s\\, then a long tail without escapes", "r\xC3\xA9sum\xC3\xA9s, then a long tail without escapes"},
        {"\\\\\\\\\\\\\\\\\\\\x", "\\\\\\\\\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ((ICSProperty{QStringLiteral("X"), {}, QString::fromUtf8(c.value)}.textValue()),
                  QString::fromUtf8(c.expected));
    }
}

} // namespace
} // namespace vantory
