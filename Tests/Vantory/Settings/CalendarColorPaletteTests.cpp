/*
 * Pins the palette's order, its names and the choice of the next colour. The order matters to
 * callers: nextColor takes the first colour not in use, and the first of all once every one is
 * taken.
 */
#include "Vantory/Settings/CalendarColorPalette.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

TEST(CalendarColorPalette, EightColoursInOrderWithNames)
{
    const QStringList expected{u"#34C759"_s, u"#0A84FF"_s, u"#FF9F0A"_s, u"#BF5AF2"_s,
                               u"#FF375F"_s, u"#64D2FF"_s, u"#FFD60A"_s, u"#AC8E68"_s};
    EXPECT_EQ(CalendarColorPalette::colors(), expected);
    EXPECT_EQ(CalendarColorPalette::name(u"#ac8e68"), u"Brown"_s);
    EXPECT_EQ(CalendarColorPalette::name(u"#0A84FF"), u"Blue"_s);
    EXPECT_EQ(CalendarColorPalette::name(u"#123456"), std::nullopt);
    // Names are found in either case, as the brown above shows, but not without the number sign.
    EXPECT_EQ(CalendarColorPalette::name(u"0A84FF"), std::nullopt);
}

TEST(CalendarColorPalette, NextColorSkipsTheColoursInUse)
{
    // Kept in lower case so that the last row below shows case being ignored for the whole
    // palette.
    QSet<QString> all;
    for (const QString& hex : CalendarColorPalette::colors())
        all.insert(hex.toLower());
    const struct {
        const char* what;
        // Entries are compared as whole texts apart from case, so "34C759" without its sign leaves
        // green free.
        QSet<QString> avoiding;
        QString expected;
    } cases[] = {
        {"nothing in use", {}, u"#34C759"_s},
        {"case is ignored", {u"#34c759"_s}, u"#0A84FF"_s},
        {"no # is added", {u"34C759"_s}, u"#34C759"_s},
        {"no trimming", {u" #34C759"_s}, u"#34C759"_s},
        {"the first three taken", {u"#34C759"_s, u"#0A84FF"_s, u"#FF9F0A"_s}, u"#BF5AF2"_s},
        {"a gap in the middle", {u"#34C759"_s, u"#FF9F0A"_s}, u"#0A84FF"_s},
        {"only foreign colours", {u"#000000"_s}, u"#34C759"_s},
        {"all eight taken, any case", all, u"#34C759"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarColorPalette::nextColor(c.avoiding), c.expected) << c.what;
}

} // namespace
} // namespace vantory
