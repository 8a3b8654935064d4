/*
 * Pins down what the regular expression wrapper promises its callers: whole-text matches, matches
 * at the start, and searches from an offset. A match is given as start and end offsets, the end
 * being exclusive. An invalid pattern and a search that gives up both show as no match, so callers
 * need no separate error path.
 */
#include "LauncherCore/Links/IcuRegex.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using Match = IcuRegex::Match;

TEST(IcuRegex, SearchesWholeTextStartAndFromAnOffset)
{
    const IcuRegex digits(u"[0-9]+");
    ASSERT_TRUE(digits.isValid());
    EXPECT_TRUE(digits.matches(u"2025"));
    EXPECT_FALSE(digits.matches(u"2025\n")) << "the whole text, not up to a final line break";
    EXPECT_EQ(digits.matchAtStart(u"12ab"), 2);
    EXPECT_EQ(digits.matchAtStart(u"ab12"), std::nullopt);
    // "12" takes up offsets 2 and 3, hence {2, 4}. Results found from an offset still count from
    // the start of the text. An offset at the end or past it finds nothing.
    EXPECT_EQ(digits.find(u"ab12cd345"), (Match{2, 4}));
    EXPECT_EQ(digits.find(u"ab12cd345", 4), (Match{6, 9}));
    EXPECT_EQ(digits.find(u"ab12cd345", 9), std::nullopt);
    EXPECT_EQ(digits.find(u"ab12", 10), std::nullopt);

    const IcuRegex word(u"zoom", Qt::CaseInsensitive);
    EXPECT_TRUE(word.matches(u"ZooM"));
    EXPECT_FALSE(IcuRegex(u"zoom").matches(u"ZooM"));
}

TEST(IcuRegex, VariableLengthLookBehindSeesTextBeforeTheOffset)
{
    // The look-behind needs "?" or "&", one to eight letters and "=". In "?name=x" it blocks the x
    // even when the search starts right on it. "toolongname" has 11 letters, too many to block, so
    // the x at 13 is found.
    const IcuRegex notAValue(u"(?<![?&][a-z]{1,8}=)x");
    ASSERT_TRUE(notAValue.isValid());
    EXPECT_EQ(notAValue.find(u"?name=x"), std::nullopt);
    EXPECT_EQ(notAValue.find(u"?name=x", 6), std::nullopt);
    EXPECT_EQ(notAValue.find(u"name=x"), (Match{5, 6}));
    EXPECT_EQ(notAValue.find(u"?toolongname=x"), (Match{13, 14}));
}

TEST(IcuRegex, AnInvalidPatternFindsNothing)
{
    const IcuRegex broken(u"(unclosed");
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.matches(u"(unclosed"));
    EXPECT_EQ(broken.matchAtStart(u"(unclosed"), std::nullopt);
    EXPECT_EQ(broken.find(u"(unclosed"), std::nullopt);
}

TEST(IcuRegex, RunawayBacktrackingGivesUpAsNoMatch)
{
    // Exponential in the number of "a"s: without the step limit this would not finish.
    const IcuRegex runaway(u"(a+)+b");
    const QString text = QString(u'a').repeated(64) + u'c';
    EXPECT_EQ(runaway.find(text), std::nullopt);
    EXPECT_FALSE(runaway.matches(text));
}

} // namespace
} // namespace vantory
