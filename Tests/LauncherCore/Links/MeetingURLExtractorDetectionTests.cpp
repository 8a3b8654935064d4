/*
 * Checks how a long text is cut into pieces for link detection and what becomes of the matches
 * found in them. The first tests call the cutting functions directly with UTF-16 indexes. The
 * later ones run detectURLs with a fake detector that replays fixed matches and progress reports,
 * so the pieces, the matches and the number of questions to the caller are known exactly. A search
 * that was told to stop gives nullopt, while one that found nothing gives an empty list, and the
 * tests keep the two apart.
 */
#include "LauncherCore/Links/MeetingURLExtractor.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vantory {
namespace {

namespace X = MeetingURLExtractor;

// Reports the matches it is given for every piece, then a number of progress reports, and records
// what it was asked and how far it got.
class FakeLinkDetector final : public LinkDetecting {
public:
    // The positions count from the start of the text handed to enumerateMatches, and the same list
    // is replayed for each piece.
    QList<LinkMatch> matches;
    int progressReportsPerPiece = 0;

    // Mutable because enumerateMatches is const; these two members are how a test sees what
    // happened inside the call.
    mutable QStringList pieces;
    mutable int progressDelivered = 0;

    void enumerateMatches(QStringView text, const MatchHandler& onMatch,
                          const ProgressHandler& onProgress) const override
    {
        // Copied into a string of its own, because the view need not outlive the call while the
        // test reads the pieces afterwards.
        pieces.append(text.toString());
        for (const LinkMatch& match : matches)
            if (!onMatch(match))
                return;
        for (int i = 0; i < progressReportsPerPiece; ++i) {
            // Counted before the handler is asked, so the report that is answered with a stop is
            // included in the number.
            ++progressDelivered;
            if (onProgress && !onProgress())
                return;
        }
    }
};

QString repeated(char16_t c, qsizetype n)
{
    return QString(QChar(c)).repeated(n);
}

TEST(MeetingURLExtractorDetection, SearchedTextEndsAfterWhiteSpaceOrInsideAVeryLongWord)
{
    const QString emoji = QString::fromUtf8("\U0001F600");
    const QString accent = QString::fromUtf8("\u0301");
    // In the 802 case the last space within the first 1000 units is at 500 + 1 + 300 = 801, and
    // the piece ends after it. If those units hold no space, the piece ends before the next one,
    // as at 3000, or at 8192 units if none comes sooner. The emoji takes units 8191 and 8192, so a
    // cut at 8192 would split it and moves back to 8191. The accent on the space at 998 likewise
    // moves the cut from 999 to 998.
    const struct {
        const char* name;
        QString units;
        qsizetype start;
        qsizetype expected;
    } cases[] = {
        {"short text is one piece", QStringLiteral("short text"), 0, 10},
        {"exactly a piece's length", repeated(u'a', 1000), 0, 1000},
        {"after the last space within the first thousand units",
         repeated(u'a', 500) + u' ' + repeated(u'a', 300) + u' ' + repeated(u'a', 5000), 0, 802},
        {"counted from the piece's start", repeated(u'a', 1500) + u' ' + repeated(u'a', 5000), 1000, 1501},
        {"at the first space after a long word", repeated(u'a', 3000) + u' ' + repeated(u'a', 10), 0, 3000},
        {"inside a word without spaces", repeated(u'a', 10000), 0, 8192},
        {"a word that ends the text", repeated(u'a', 5000), 0, 5000},
        {"not inside a surrogate pair", repeated(u'a', 8191) + emoji + repeated(u'a', 100), 0, 8191},
        {"not between a letter and its accent", repeated(u'a', 8191) + u'e' + accent + repeated(u'a', 100), 0, 8191},
        {"before a space that carries an accent", repeated(u'a', 998) + u' ' + accent + repeated(u'a', 1000), 0, 998},
    };
    for (const auto& c : cases)
        EXPECT_EQ(X::pieceEnd(c.units, c.start), c.expected) << c.name;
}

TEST(MeetingURLExtractorDetection, CutKeepsCharactersWhole)
{
    // The units are a at 0, b at 1, the surrogate pair at 2 and 3, e at 4, its two accents at 5
    // and 6, and x at 7, eight in all.
    const QString text = QString::fromUtf8("ab\U0001F600e\u0301\u0301x");
    // A cut normally moves back to the start of the character it falls in. Where that is also the
    // start of the piece, the piece would be empty and the search would not advance, so the cut
    // moves forward: from 6 to 7 when the piece starts at the e.
    const struct {
        qsizetype pieceStart;
        qsizetype index;
        qsizetype expected;
    } cases[] = {
        {0, 0, 0}, // not after the piece's start
        {2, 2, 2}, {0, 9, 9}, // not before the end
        {0, 1, 1}, // between characters
        {0, 3, 2}, // inside the pair: back to its start
        {2, 3, 4}, // ...unless that is the piece's start: forward to its end
        {0, 5, 4}, // inside an accented letter
        {4, 6, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(X::characterBoundary(text, c.pieceStart, c.index), c.expected) << c.pieceStart << "/" << c.index;
}

TEST(MeetingURLExtractorDetection, WhiteSpaceUnits)
{
    for (const char16_t unit :
         {u'\t', u'\n', u'\v', u'\f', u'\r', u' ', u'\u0085', u'\u00a0', u'\u2003', u'\u2028', u'\u3000'})
        EXPECT_TRUE(X::isWhitespace(unit)) << int(unit);
    // Zero-width space and the byte order mark do not count as white space, and neither does
    // either half of a surrogate pair.
    for (const char16_t unit : {u'a', u'\0', u'\u200b', u'\ufeff', char16_t(0xd83d), char16_t(0xde00)})
        EXPECT_FALSE(X::isWhitespace(unit)) << int(unit);
}

TEST(MeetingURLExtractorDetection, AsksToGoOnBeforeEveryLaterStretch)
{
    FakeLinkDetector detector;
    // 3000 units with a space at the end of each word, so the pieces end at exactly 1000, 2000 and
    // 3000.
    const QString text = QStringLiteral("word ").repeated(600);
    int asked = 0;
    const auto result = X::detectURLs(
        text, [&] { return ++asked > 0; }, &detector);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(detector.pieces, (QStringList{text.first(1000), text.sliced(1000, 1000), text.sliced(2000)}));
    // Three pieces give two questions, since nothing is asked before the first.
    EXPECT_EQ(asked, 2);

    // The second question, before the third piece, is answered with a stop: two pieces were
    // searched, and what they gave is discarded.
    detector.pieces.clear();
    asked = 0;
    EXPECT_EQ(X::detectURLs(
                  text, [&] { return ++asked < 2; }, &detector),
              std::nullopt);
    EXPECT_EQ(detector.pieces.size(), 2);
}

TEST(MeetingURLExtractorDetection, AsksToGoOnAtEverySixtyFourthProgressReport)
{
    FakeLinkDetector detector;
    detector.progressReportsPerPiece = 200;
    int asked = 0;
    EXPECT_TRUE(X::detectURLs(
                    QStringLiteral("one piece"), [&] { return ++asked > 0; }, &detector)
                    .has_value());
    // Of 200 reports, numbers 64, 128 and 192 are passed on as questions. The text is a single
    // piece, so no question comes from a change of piece.
    EXPECT_EQ(asked, 3);

    // The first run left this at 200; the detector is used again, so the count starts afresh.
    detector.progressDelivered = 0;
    asked = 0;
    EXPECT_EQ(X::detectURLs(
                  QStringLiteral("one piece"), [&] { return ++asked < 2; }, &detector),
              std::nullopt);
    EXPECT_EQ(detector.progressDelivered, 128) << "the enumeration stops at the report that was answered with a stop";
}

TEST(MeetingURLExtractorDetection, MatchesAreCutAtAngleBracketsAndDroppedWithoutAURL)
{
    const char* const fallback = "https://fallback.example/";
    const char* const safeLink = "https://nam12.safelinks.protection.outlook.com/?url=https%3A%2F%2Fzoom.us%2Fj%2F1";
    const struct {
        const char* name;
        const char* text;
        qsizetype start;
        qsizetype length;
        const char* detectedURL; // nullptr: the match has none
        // The texts of the resulting links. The fallback address differs from what stands in the
        // text, so the result shows whether the link came from the cut text or from the detector.
        QStringList expected;
    } cases[] = {
        {"a match without a URL", "https://a.example/", 0, 18, nullptr, {}},
        {"a match outside the piece", "https://a.example/", 4, 40, fallback, {}},
        {"the URL as detected", "https://a.example/", 0, 18, fallback, {fallback}},
        {"cut before the bracket",
         "https://a.example/x<https://b.example/y>",
         0,
         39,
         fallback,
         {"https://a.example/x"}},
        {"and before the white space in front of it",
         "https://a.example/x \t<y",
         0,
         23,
         fallback,
         {"https://a.example/x"}},
        {"a match that starts at a bracket", "<https://a.example/x>", 0, 20, fallback, {}},
        {"nothing but white space before the bracket", " <x", 0, 3, fallback, {}},
        {"a cut text without a scheme takes the detected one",
         "a.example/x>b",
         0,
         13,
         fallback,
         {"https://a.example/x"}},
        {"a cut text that is no URL falls back to the detected URL", "a b<c", 0, 5, fallback, {fallback}},
        {"the link is unwrapped", safeLink, 0, 81, safeLink, {"https://zoom.us/j/1"}},
    };
    for (const auto& c : cases) {
        FakeLinkDetector detector;
        // A null detectedURL becomes a match without a URL, which is dropped. Otherwise start and
        // length are passed on unchecked, so 4 + 40 reaches past the 18 units of the second case
        // and detectURLs has to drop it.
        detector.matches = {
            LinkMatch{c.start, c.length, c.detectedURL ? Url::parse(QString::fromUtf8(c.detectedURL)) : std::nullopt}};
        const auto links = X::detectURLs(
            QString::fromUtf8(c.text), [] { return true; }, &detector);
        ASSERT_TRUE(links.has_value()) << c.name;
        QStringList texts;
        for (const Url& link : *links)
            texts.append(link.text());
        EXPECT_EQ(texts, c.expected) << c.name;
    }
}

TEST(MeetingURLExtractorDetection, NoDetectorFindsNothingAndIsNotStopped)
{
    // Without a detector the result is an empty list and not nullopt, even though the caller's
    // answer would be to stop.
    EXPECT_EQ(X::detectURLs(
                  QStringLiteral("https://zoom.us/j/1"), [] { return false; }, nullptr),
              QList<Url>{});
}

} // namespace
} // namespace vantory
