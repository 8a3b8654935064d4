#include "SharedCore/CodePointOrder.h"
#include "SharedCore/Graphemes.h"
#include "SharedCore/WhiteSpace.h"

#include <gtest/gtest.h>

using namespace vantory;

TEST(GraphemesTests, CountsUserPerceivedCharacters)
{
    struct Case {
        QString text;
        qsizetype count;
    };
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("a\r\nb"), 3},                                 // CRLF is one character
        {QString::fromUtf8("\U0001F44D\U0001F3FD"), 1},                // emoji with skin tone
        {QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1}, // family sequence
        {QString::fromUtf8("e\u0301"), 1},                             // combining accent
        {QString::fromUtf8("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), 2}, // two flags
    };
    for (const Case& c : cases)
        EXPECT_EQ(Graphemes::count(c.text), c.count) << c.text.toStdString();
}

TEST(GraphemesTests, PrefixNeverSplitsACluster)
{
    const QString text = QString::fromUtf8("a\U0001F44D\U0001F3FDe\u0301b");
    EXPECT_EQ(Graphemes::prefix(text, 0), QString());
    EXPECT_EQ(Graphemes::prefix(text, 1), QStringLiteral("a"));
    EXPECT_EQ(Graphemes::prefix(text, 2), QString::fromUtf8("a\U0001F44D\U0001F3FD"));
    EXPECT_EQ(Graphemes::prefix(text, 3), QString::fromUtf8("a\U0001F44D\U0001F3FDe\u0301"));
    EXPECT_EQ(Graphemes::prefix(text, 99), text);

    const auto range = Graphemes::clusterAt(text, 2); // inside the emoji's surrogate pair
    EXPECT_EQ(range.start, 1);
    EXPECT_EQ(range.end, 5);
}

TEST(WhiteSpaceTests, SetsDifferOnLineBreaksAndUnicodeSpaces)
{
    const QString text = QString::fromUtf8("\u00A0\t\n x y \r\u2028");
    EXPECT_EQ(WhiteSpace::trimmedWhitespaceAndNewlines(text), QStringLiteral("x y"));
    EXPECT_EQ(WhiteSpace::trimmedWhitespace(text), QString::fromUtf8("\n x y \r\u2028"));
    EXPECT_EQ(WhiteSpace::trimmedHorizontalSpace(QString::fromUtf8("\u00A0 x\t")), QString::fromUtf8("\u00A0 x"));
}

TEST(WhiteSpaceTests, TrimmedNonEmpty)
{
    EXPECT_FALSE(trimmedNonEmpty(u" \t\r\n ").has_value());
    EXPECT_FALSE(trimmedNonEmpty(std::optional<QString>()).has_value());
    EXPECT_EQ(trimmedNonEmpty(u"  a b  "), QStringLiteral("a b"));
    EXPECT_EQ(trimmedNonEmpty(std::optional<QString>(QStringLiteral("\tx\n"))), QStringLiteral("x"));
}

TEST(CodePointOrderTests, ComparesNfcScalars)
{
    // U+FF5E (one unit) sorts after U+1F600 (a surrogate pair) by UTF-16 units but before it by scalar.
    EXPECT_TRUE(CodePointOrder::less(QString::fromUtf8("\uFF5E"), QString::fromUtf8("\U0001F600")));
    EXPECT_EQ(CodePointOrder::compare(QString::fromUtf8("e\u0301"), QString::fromUtf8("\u00E9")), std::strong_ordering::equal);
    EXPECT_TRUE(CodePointOrder::less(u"B", u"a"));
    EXPECT_TRUE(CodePointOrder::less(u"a", u"ab"));
}
