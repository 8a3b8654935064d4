/*
 * Checks how calendars are grouped under their sources and how a stored colour text becomes
 * #RRGGBB. The grouping test builds its input with calendar() and reduces the result to
 * identifiers with ids(), so it compares order and membership alone. The colour test is a table of
 * accepted spellings and of malformed ones, which fall back to the default grey.
 */
#include "LauncherCore/Calendars/CalendarColor.h"
#include "LauncherCore/Calendars/CalendarSourceDescriptor.h"

#include <gtest/gtest.h>

using namespace vantory;

namespace {

CalendarDescriptor calendar(const QString& id, const QString& title, const QString& source)
{
    return {id, title, source, QStringLiteral("#8E8E93")};
}

QStringList ids(const CalendarSourceDescriptor& source)
{
    QStringList out;
    for (const CalendarDescriptor& c : source.calendars)
        out.append(c.id);
    return out;
}

} // namespace

TEST(CalendarSourceDescriptorTests, GroupsSourcesByCodePointsAndCalendarsByLocalizedTitle)
{
    // Sources "b" and "B" differ only in case and must stay apart. Within "b", alpha and Alpha tie
    // and keep their input order 2, 7; Äpfel follows because p sorts after l, and Beta comes last.
    const QList<CalendarDescriptor> calendars{
        calendar("1", "Beta", "b"),  calendar("2", "alpha", "b"), calendar("3", "Work", "B"),
        calendar("4", "work", "B"),  calendar("5", "Äpfel", "b"), calendar("6", "Zebra", "On This Computer"),
        calendar("7", "Alpha", "b"),
    };
    // The locale is passed in, so the expected order does not depend on the machine's own.
    const auto sources = CalendarSourceDescriptor::grouped(calendars, QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(sources.size(), 3);
    // Upper case sorts before lower case in code-point order.
    EXPECT_EQ(sources[0].title, "B");
    EXPECT_EQ(sources[0].id(), "B");
    EXPECT_EQ(sources[1].title, "On This Computer");
    EXPECT_EQ(sources[2].title, "b");
    // Equal titles in any case keep the store's order; "Äpfel" sorts with "A" in German.
    EXPECT_EQ(ids(sources[0]), (QStringList{"3", "4"}));
    EXPECT_EQ(ids(sources[2]), (QStringList{"2", "7", "5", "1"}));
}

TEST(CalendarColorTests, StoreColourTextsBecomeUpperCaseHex)
{
    // Channels are scaled to 0-255, clamped and truncated rather than rounded: 50% is 127.5 and
    // gives 7F, 300 gives FF and -5 gives 00. Alpha is dropped from the result, yet rgba without
    // its fourth value is rejected.
    const struct {
        std::optional<QString> colour;
        const char* hex;
    } cases[] = {
        {std::nullopt, "#8E8E93"},
        {"", "#8E8E93"},
        {"  ", "#8E8E93"},
        {"#becedd", "#BECEDD"},
        {" #3584E4 ", "#3584E4"},
        {"#7f7f7f", "#7F7F7F"},
        {"#fff", "#FFFFFF"},
        {"#a1b", "#AA11BB"},
        // 16 bits per channel: 0x8000 is a little over half, 0x7fff a little under.
        {"#800080007fff", "#7F7F7F"},
        {"#ffffffff0000", "#FFFF00"},
        {"#fffeee000", "#FFEE00"},
        // What GNOME's colour chooser writes.
        {"rgb(53,132,228)", "#3584E4"},
        {"RGB( 53 , 132 , 228 )", "#3584E4"},
        {"rgba(255,0,0,0.5)", "#FF0000"},
        {"rgb(50%,100%,0%)", "#7FFF00"},
        {"rgb(300,-5,127.9)", "#FF007F"},
        {"#12345", "#8E8E93"},
        {"#12345g", "#8E8E93"},
        {"#+12345", "#8E8E93"},
        {"123456", "#8E8E93"},
        {"blue", "#8E8E93"},
        {"rgb(1,2)", "#8E8E93"},
        {"rgba(1,2,3)", "#8E8E93"},
        {"rgb(1,2,x)", "#8E8E93"},
        {"rgb(1,2,3", "#8E8E93"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour.value_or("(none)").toStdString());
        EXPECT_EQ(CalendarColor::hexText(c.colour), QString::fromLatin1(c.hex));
    }
}
