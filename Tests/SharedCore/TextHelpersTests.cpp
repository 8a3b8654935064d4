/*
 * Checks text helpers that each count, cut or compare by their own unit: user-perceived
 * characters, UTF-8 bytes, sets of white space, Unicode scalars and ASCII digits. Two of the
 * prefix tests compare Graphemes with plain reference lambdas that run QTextBoundaryFinder over
 * the whole text, so a shortcut that looks at only part of it must not change the result. The
 * other tests rely on fixed expected values.
 */
#include "SharedCore/AsciiDigits.h"
#include "SharedCore/CodePointOrder.h"
#include "SharedCore/Graphemes.h"
#include "SharedCore/WhiteSpace.h"

#include <gtest/gtest.h>

#include <QTextBoundaryFinder>

using namespace vantory;

TEST(GraphemesTests, CountsUserPerceivedCharacters)
{
    struct Case {
        QString text;
        qsizetype count;
    };
    // Clusters are counted, not UTF-16 units: the family sequence is 2 + 1 + 2 + 1 + 2 = 8 units
    // and counts as one.
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("a\r\nb"), 3}, // CRLF is one character
        {QString::fromUtf8("\U0001F44D\U0001F3FD"), 1}, // emoji with skin tone
        {QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1}, // family sequence
        {QString::fromUtf8("e\u0301"), 1}, // combining accent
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

    // The letter a is unit 0 and the emoji with its skin tone fills units 1 to 4, so the end is
    // exclusive.
    const auto range = Graphemes::clusterAt(text, 2); // inside the emoji's surrogate pair
    EXPECT_EQ(range.start, 1);
    EXPECT_EQ(range.end, 5);
}

TEST(GraphemesTests, PrefixOfALongTextMatchesTheWholeTextsClusters)
{
    // The prefix looks at a growing start of a long text; clusters that reach past any window
    // must come out as they do when the whole text is analysed at once.
    const auto reference = [](const QString& text, qsizetype n) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype end = 0;
        for (qsizetype taken = 0; taken < n; ++taken) {
            // Gives the end of the next cluster, or -1 when there is none; end then stays at the
            // end of the text, so asking for too many clusters returns all of it.
            const qsizetype next = finder.toNextBoundary();
            if (next == -1)
                break;
            end = next;
        }
        return text.first(end);
    };
    const QString flag = QString::fromUtf8("\U0001F1E9\U0001F1EA");
    const QString accent = QString::fromUtf8("\u0301");
    // In the accent rows the hundredth cluster is e with its 3000 accents, so the prefix is 99 +
    // 3001 = 3100 units long. The 3 or 4 letters before the flags shift the four-unit flags by one
    // unit against a window's end; with 3 letters, 60 clusters make 3 + 57 * 4 = 231 units.
    const struct {
        const char* name;
        QString text;
        qsizetype n;
    } cases[] = {
        {"plain letters", QString(u'x').repeated(5000), 1000},
        {"an accent run across every window", QString(u'a').repeated(99) + u'e' + accent.repeated(3000) + u'b', 100},
        {"a cluster that ends the text", QString(u'a').repeated(99) + u'e' + accent.repeated(3000), 100},
        {"flags pair up across a window's end", QString(u'a').repeated(3) + flag.repeated(200), 60},
        {"one flag cut off by a window's end", QString(u'a').repeated(4) + flag.repeated(200), 60},
        {"a surrogate pair at a window's end",
         QString(u'a').repeated(73) + QString::fromUtf8("\U0001F600").repeated(100), 74},
        {"line breaks", QStringLiteral("a\r\n").repeated(3000), 2000},
        {"fewer clusters than asked for", QString(u'e') + accent.repeated(5000), 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Graphemes::prefix(c.text, c.n), reference(c.text, c.n)) << c.name;
}

TEST(GraphemesTests, PrefixWithinUtf8KeepsWholeClustersUnderTheByteCap)
{
    // Reference: the last boundary of the whole text whose UTF-8 prefix fits.
    const auto reference = [](const QString& text, qsizetype maxBytes) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype end = 0;
        for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
            // Prefixes only grow from one boundary to the next, so the first that is too large
            // ends the search.
            if (text.first(next).toUtf8().size() > maxBytes)
                break;
            end = next;
        }
        return text.first(end);
    };
    const QString accent = QString::fromUtf8("\u0301");
    const QString thumb = QString::fromUtf8("\U0001F44D\U0001F3FD"); // 8 bytes, one character
    const struct {
        const char* name;
        QString text;
        qsizetype maxBytes;
        // A check that does not depend on the reference. A cap of 4096 holds 1365 three-byte
        // characters, which is 4095 bytes. An e with 100 accents takes 1 + 200 bytes, so a cap of
        // 50 leaves nothing.
        qsizetype expectedBytes;
    } cases[] = {
        {"fits", QStringLiteral("abc"), 3, 3},
        {"ASCII", QString(u'x').repeated(5000), 4096, 4096},
        {"three-byte characters", QString(u'\u20AC').repeated(2000), 4096, 4095},
        {"two-byte characters", QString(u'\u00E9').repeated(10), 5, 4},
        {"a cluster across the cap", QStringLiteral("ab") + thumb + u'c', 6, 2},
        {"a cluster just within the cap", QStringLiteral("ab") + thumb + u'c', 10, 10},
        {"an accent run across the cap", QStringLiteral("ae") + accent.repeated(10) + u'b', 8, 1},
        {"a long first cluster", QString(u'e') + accent.repeated(100), 50, 0},
        {"a pair of flags", QString::fromUtf8("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), 12, 8},
        {"CR LF stays whole", QStringLiteral("a\r\nb"), 2, 1},
        {"no room", QStringLiteral("abc"), 0, 0},
    };
    for (const auto& c : cases) {
        const QString prefix = Graphemes::prefixWithinUtf8(c.text, c.maxBytes);
        EXPECT_EQ(prefix, reference(c.text, c.maxBytes)) << c.name;
        EXPECT_EQ(prefix.toUtf8().size(), c.expectedBytes) << c.name;
    }
}

TEST(GraphemesTests, ScalarPrefixWithinUtf8CutsInsideACharacterButNotAPair)
{
    const QString accent = QString::fromUtf8("\u0301");
    const QString grin = QString::fromUtf8("\U0001F600"); // 4 bytes, a surrogate pair
    // Here the cap may separate an accent from its letter: 7 bytes hold e and three two-byte
    // accents. A surrogate pair is one scalar, so ab and the emoji need 2 + 4 = 6 bytes, and a cap
    // of 5 drops the whole pair.
    const struct {
        const char* name;
        QString text;
        qsizetype maxBytes;
        QString expected;
    } cases[] = {
        {"fits", QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {"an accent run cut inside its character", u'e' + accent.repeated(10), 7, u'e' + accent.repeated(3)},
        {"a pair stays whole", QStringLiteral("ab") + grin, 5, QStringLiteral("ab")},
        {"a pair just within the cap", QStringLiteral("ab") + grin + u'c', 6, QStringLiteral("ab") + grin},
        {"no room", QStringLiteral("abc"), 0, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Graphemes::scalarPrefixWithinUtf8(c.text, c.maxBytes), c.expected) << c.name;
}

TEST(WhiteSpaceTests, SetsDifferOnLineBreaksAndUnicodeSpaces)
{
    const QString text = QString::fromUtf8("\u00A0\t\n x y \r\u2028");
    EXPECT_EQ(WhiteSpace::trimmedWhitespaceAndNewlines(text), QStringLiteral("x y"));
    // Line breaks stop this trim: the no-break space and tab go from the front up to the line
    // feed, and U+2028 at the end protects the space before it. The horizontal trim below stops
    // even at a no-break space.
    EXPECT_EQ(WhiteSpace::trimmedWhitespace(text), QString::fromUtf8("\n x y \r\u2028"));
    EXPECT_EQ(WhiteSpace::trimmedHorizontalSpace(QString::fromUtf8("\u00A0 x\t")), QString::fromUtf8("\u00A0 x"));
}

TEST(WhiteSpaceTests, TrimmedNonEmpty)
{
    // A text of nothing but white space gives the same empty optional as an absent one, so callers
    // need a single test.
    EXPECT_FALSE(trimmedNonEmpty(u" \t\r\n ").has_value());
    EXPECT_FALSE(trimmedNonEmpty(std::optional<QString>()).has_value());
    EXPECT_EQ(trimmedNonEmpty(u"  a b  "), QStringLiteral("a b"));
    EXPECT_EQ(trimmedNonEmpty(std::optional<QString>(QStringLiteral("\tx\n"))), QStringLiteral("x"));
}

TEST(CodePointOrderTests, ComparesNfcScalars)
{
    // U+FF5E (one unit) sorts after U+1F600 (a surrogate pair) by UTF-16 units but before it by scalar.
    EXPECT_TRUE(CodePointOrder::less(QString::fromUtf8("\uFF5E"), QString::fromUtf8("\U0001F600")));
    // NFC turns e and its combining accent into the single scalar U+00E9, so two strings of
    // different length compare equal.
    EXPECT_EQ(CodePointOrder::compare(QString::fromUtf8("e\u0301"), QString::fromUtf8("\u00E9")),
              std::strong_ordering::equal);
    // Case is not folded: B is U+0042 and a is U+0061. A text also sorts before any longer one
    // that starts with it.
    EXPECT_TRUE(CodePointOrder::less(u"B", u"a"));
    EXPECT_TRUE(CodePointOrder::less(u"a", u"ab"));
}

TEST(AsciiDigitsTests, NumberUpToALimit)
{
    constexpr quint64 int64Max = 9'223'372'036'854'775'807ULL;
    struct Case {
        const char* text;
        quint64 limit;
        std::optional<quint64> expected;
    };
    // The limit itself is accepted, and leading zeros do not matter. With a limit of 49, the 5 of
    // 50 still fits and only the second digit goes over, so the check must cover the last digit
    // too. 18446744073709551616 is 2^64, which would wrap to 0 and pass if overflow were not
    // caught before the comparison.
    const Case cases[] = {
        {"0", 10, 0},
        {"007", 10, 7},
        {"9223372036854775807", int64Max, int64Max},
        {"9223372036854775808", int64Max, std::nullopt},
        {"9223372036854775808", int64Max + 1, int64Max + 1},
        {"18446744073709551616", ~0ULL, std::nullopt}, // would wrap around
        {"7", 5, std::nullopt},
        {"50", 49, std::nullopt},
        {"", 10, std::nullopt},
        {"+1", 10, std::nullopt},
        {"1 ", 10, std::nullopt},
        {"\u0661", 10, std::nullopt}, // an Arabic-Indic digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AsciiDigits::number(QString::fromUtf8(c.text), c.limit), c.expected);
    }
}
