/*
 * Checks how one join link is chosen from an event's own link, its location and its notes. The
 * direct link is tried first, then the texts are searched for web links and for tokens with a
 * platform's scheme, and a link to a known platform beats a plain one. The tests run extract and
 * scan from end to end, with their limits, stop condition and use on several threads. The
 * remaining ones take the single steps alone: judging schemes, unwrapping Outlook's safe links,
 * separating links that run together and making a URL from a cut text.
 */
#include "LauncherCore/Links/MeetingURLExtractor.h"

#include "LauncherCore/Links/AllocationCount.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFuture>
#include <QtConcurrent>

namespace vantory {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not reach into the unnamed
// namespace below, so it has to stand here for failures to show the link's text.
void PrintTo(const Url& url, std::ostream* os)
{
    *os << url.text().toStdString();
}

namespace {

namespace X = MeetingURLExtractor;

// Keeps a missing text apart from an empty one: nullptr gives nullopt, while "" gives a string
// that is present but empty. The tables use it for inputs and for expected results.
std::optional<QString> text(const char* utf8)
{
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

// A literal that does not parse fails the test here. Otherwise the nullopt would pass for "no
// link" and the case would check something else.
std::optional<Url> url(const char* utf8)
{
    if (!utf8)
        return std::nullopt;
    auto parsed = Url::parse(QString::fromUtf8(utf8));
    EXPECT_TRUE(parsed.has_value()) << utf8;
    return parsed;
}

// Links are compared by their text, so a change in letter case or percent-encoding shows up as a
// failure.
std::optional<QString> linkText(const std::optional<Url>& link)
{
    return link ? std::optional<QString>(link->text()) : std::nullopt;
}

// The link holds percent-escapes of its own. In the wrapped form below, each of their percent
// signs is written as %25, so %3a becomes %253a, and decoding the value exactly once has to give
// this text back.
const char* const teamsLink =
    "https://teams.microsoft.com/l/meetup-join/19%3ameeting_NzQ1%40thread.v2/0?context=%7b%22Tid%22%3a%221%22%7d";
// The same link as Outlook's link protection wraps it.
const char* const safeTeamsLink =
    "https://nam12.safelinks.protection.outlook.com/"
    "?url=https%3A%2F%2Fteams.microsoft.com%2Fl%2Fmeetup-join%2F19%253ameeting_NzQ1%2540thread.v2%2F0%3Fcontext%3D%"
    "257b%2522Tid%2522%253a%25221%2522%257d&data=05%7C02%7C&sdata=abc%3D&reserved=0";

TEST(MeetingURLExtractor, ChoosesTheJoinLink)
{
    // The cases fix the order of preference. A direct link with an openable scheme wins even over
    // a platform link in the texts. Among the texts, a platform link in the notes beats a plain
    // link in the location, and without a platform link the first plain one is taken. A scheme
    // followed by a space, as in "Tel: +1", is a label and not a token.
    const struct {
        const char* name;
        const char* direct;
        const char* location;
        const char* notes;
        // The text of the chosen link, or nullptr when there is none.
        const char* expected;
    } cases[] = {
        {"direct safe link around Teams is unwrapped", safeTeamsLink, nullptr, nullptr, teamsLink},
        {"safe link around Jitsi stays wrapped",
         "https://eur01.safelinks.protection.outlook.com/?url=https%3A%2F%2Fmeet.jit.si%2FRoom&data=1", nullptr,
         nullptr, "https://eur01.safelinks.protection.outlook.com/?url=https%3A%2F%2Fmeet.jit.si%2FRoom&data=1"},
        {"direct link wins over the texts", "https://example.com/event", "https://zoom.us/j/1", nullptr,
         "https://example.com/event"},
        {"direct link outside the openable schemes is passed over", "mailto:host@example.com", "https://zoom.us/j/1",
         nullptr, "https://zoom.us/j/1"},
        {"platform link in the notes beats a plain link in the location", nullptr, "https://example.com/room-plan",
         "Join: https://acme.zoom.us/j/81234567890", "https://acme.zoom.us/j/81234567890"},
        {"platform link later in the same text", nullptr, nullptr,
         "Agenda https://docs.example.com/a then https://meet.google.com/abc-defg-hij",
         "https://meet.google.com/abc-defg-hij"},
        {"first plain link when no platform is known", nullptr, "https://a.example/1 https://b.example/2", nullptr,
         "https://a.example/1"},
        {"e-mail addresses are found but not joined", nullptr, "organiser@example.com", "https://b.example/2",
         "https://b.example/2"},
        {"link between angle brackets", nullptr, nullptr, "Join<https://acme.zoom.us/j/85551234567>",
         "https://acme.zoom.us/j/85551234567"},
        {"safe link in a text is unwrapped", nullptr, nullptr, safeTeamsLink, teamsLink},
        {"link run together with a safe link", nullptr, nullptr,
         "https://acme.zoom.us/j/85551234567?pwd=Ab1https://nam12.safelinks.protection.outlook.com/"
         "?url=https%3A%2F%2Fexample.com&data=1",
         "https://acme.zoom.us/j/85551234567?pwd=Ab1"},
        {"bare link run together with a safe link gets the detected scheme", nullptr, nullptr,
         "zoom.us/j/1HTTPS://eur03.safelinks.protection.outlook.com/?url=x", "http://zoom.us/j/1"},
        {"safe link run together with another is cut, then unwrapped", nullptr, nullptr,
         "https://nam12.safelinks.protection.outlook.com/?url=https%3A%2F%2Fzoom.us%2Fj%2F1&data=1"
         "https://nam12.safelinks.protection.outlook.com/?url=https%3A%2F%2Fexample.com",
         "https://zoom.us/j/1"},
        {"a safe link as a parameter's value is not cut off", nullptr, nullptr,
         "https://example.com/r?u=https://nam12.safelinks.protection.outlook.com/?url=x",
         "https://example.com/r?u=https://nam12.safelinks.protection.outlook.com/?url=x"},
        {"platform scheme token in parentheses with a comma", nullptr, nullptr,
         "Open in the app (msteams:/l/meetup-join/19%3ameeting_x), or dial in.",
         "msteams:/l/meetup-join/19%3ameeting_x"},
        {"platform scheme token after a pipe", nullptr, "Room 4|tel:+15550100,,123456#", nullptr,
         "tel:+15550100,,123456#"},
        {"a scheme label is not a link", nullptr, "Zoom: details to follow", "Tel: +1 555 0100; Webex:", nullptr},
        {"web links are not found by the token scan", nullptr, "see http:example", nullptr, nullptr},
        {"nothing at all", nullptr, "", nullptr, nullptr},
        {"no texts", nullptr, nullptr, nullptr, nullptr},
    };
    // A null entry for the direct link, the location or the notes reaches extract as nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(linkText(X::extract(url(c.direct), text(c.location), text(c.notes))), text(c.expected)) << c.name;
}

TEST(MeetingURLExtractor, TokenScanOffersOnlyTheFirstTokenOfEachText)
{
    QStringList offered;
    // Records each link before judging it, so the test sees what was offered and in which order,
    // refused links included.
    const X::AcceptTest notPhone = [&](const Url& link) {
        offered.append(link.text());
        return link.scheme() != u"tel";
    };
    // The location's first token is a phone link, which the test refuses. The second token in that
    // text is not tried in its place; the scan moves on to the notes and accepts confno=2.
    const X::ScanResult result = X::scan(std::nullopt, QStringLiteral("tel:+15550100 zoommtg:join?confno=1"),
                                         QStringLiteral("zoommtg:join?confno=2"), notPhone, [] { return true; });
    // The second member is isComplete: true means that the scan ran to its end without being
    // stopped.
    EXPECT_EQ(result, (X::ScanResult{url("zoommtg:join?confno=2"), true}));
    EXPECT_EQ(offered, (QStringList{"tel:+15550100", "zoommtg:join?confno=2"}));
}

TEST(MeetingURLExtractor, LooksOnlyAtTheFirstCharacters)
{
    // 19,970 characters of two code units each: the limit counts characters, not units.
    const QString accents = QString::fromUtf8("e\u0301").repeated(X::characterLimit - 30);
    // A space and the 19 characters of the link follow the 19,970 accented letters, which makes
    // 19,990 characters and stays below the limit. Counted in units, the link would start at
    // 39,941.
    EXPECT_EQ(linkText(X::extract(std::nullopt, accents + QStringLiteral(" https://zoom.us/j/1"), std::nullopt)),
              u"https://zoom.us/j/1");

    // Two characters to each repetition fill the limit exactly, so the first character of whatever
    // is appended is already out of reach.
    const QString words = QStringLiteral("x ").repeated(X::characterLimit / 2);
    EXPECT_EQ(X::extract(std::nullopt, words + QStringLiteral("https://zoom.us/j/1"), std::nullopt), std::nullopt);
    // The limit holds for tokens with a platform's scheme as well as for web links, and for the
    // notes as well as for the location.
    EXPECT_EQ(X::extract(std::nullopt, words + QStringLiteral("zoommtg:join?confno=1"), std::nullopt), std::nullopt);
    EXPECT_EQ(X::extract(std::nullopt, std::nullopt, words + QStringLiteral("tel:+15550100")), std::nullopt);

    // One character of more units than are looked at: what follows it is not reached, however
    // few characters come before.
    const QString longCharacter = u'e' + QString(QChar(0x0301)).repeated(X::unitLimit);
    EXPECT_EQ(X::extract(std::nullopt, longCharacter + QStringLiteral(" https://zoom.us/j/1"), std::nullopt),
              std::nullopt);
    EXPECT_EQ(X::extract(std::nullopt, longCharacter + QStringLiteral(" zoommtg:join?confno=1"), std::nullopt),
              std::nullopt);
}

TEST(MeetingURLExtractor, LinkAcrossACutInsideAWordIsDropped)
{
    // Either half of this link can look like a complete one after a cut, and a shortened link must
    // not be offered as the join link.
    const QString link = QStringLiteral("https://zoom.us/j/123456789");
    // Cut after "https://zoom" (a link in the first piece) and after "https://" (the second
    // piece then starts with "zoom.us/j/…", a link of its own).
    for (const qsizetype before : {12, 8}) {
        const QString word =
            QString(u'_').repeated(X::maximumPieceLength - before) + link + QString(u'_').repeated(100);
        EXPECT_EQ(X::extract(std::nullopt, word, std::nullopt), std::nullopt) << before;
    }

    // With a space before it, the link opens the next piece and is found.
    const QString spaced =
        QString(u'_').repeated(X::maximumPieceLength - 13) + u' ' + link + QString(u'_').repeated(100);
    // The space brings the link to maximumPieceLength - 12, the same place as in the first case
    // above. This time the piece ends at the space, so the link stays whole. The underscores
    // behind it are characters a link may hold, so they belong to the result.
    EXPECT_EQ(linkText(X::extract(std::nullopt, spaced, std::nullopt)), link + QString(u'_').repeated(100));
}

TEST(MeetingURLExtractor, StopConditionEndsTheScanWithoutALink)
{
    int asked = 0;
    // Answers the first question with a stop and counts how often it was asked.
    const X::ContinueTest stop = [&] {
        ++asked;
        return false;
    };
    const QString longNotes = QStringLiteral("word ").repeated(600); // three pieces

    // The location held an acceptable link; a stop while the notes are searched still drops it.
    const X::ScanResult stopped =
        X::scan(std::nullopt, QStringLiteral("https://zoom.us/j/1"), longNotes, X::isOpenableJoinURL, stop);
    // The single question comes before the second piece of the notes. isComplete is false, so a
    // caller can tell this from a scan that found no link.
    EXPECT_EQ(stopped, (X::ScanResult{std::nullopt, false}));
    EXPECT_EQ(asked, 1);

    // Short texts are searched in one piece and the detector reports too little progress to ask.
    asked = 0;
    EXPECT_EQ(X::scan(std::nullopt, QStringLiteral("https://zoom.us/j/1"), QStringLiteral("notes"),
                      X::isOpenableJoinURL, stop),
              (X::ScanResult{url("https://zoom.us/j/1"), true}));
    // The stop condition would have refused to go on, so a result with a link also shows that it
    // was not consulted.
    EXPECT_EQ(asked, 0);

    // A direct link alone never asks, whether or not it is accepted.
    for (const char* direct : {"https://zoom.us/j/1", "file:///etc/passwd"}) {
        // The file link is refused by isOpenableJoinURL, but with no texts to search the scan
        // still counts as complete.
        const X::ScanResult result = X::scan(url(direct), std::nullopt, std::nullopt, X::isOpenableJoinURL, stop);
        EXPECT_TRUE(result.isComplete) << direct;
        EXPECT_EQ(asked, 0) << direct;
    }
}

TEST(MeetingURLExtractor, RunsOnManyThreadsAtOnce)
{
    // The compiled patterns are shared; every search must work on its own matcher.
    const QString notes =
        QStringLiteral("https://acme.zoom.us/j/1https://nam12.safelinks.protection.outlook.com/?url=x ")
        + QString::fromUtf8(safeTeamsLink);
    // The first link is cut where the safe link begins. The wrapped Teams link after it is a
    // platform link too, but the earlier one wins, so each run goes through both the cutting and
    // the unwrapping.
    const std::optional<Url> expected = url("https://acme.zoom.us/j/1");
    QList<QFuture<int>> runs;
    for (int thread = 0; thread < 8; ++thread) {
        // The lambda refers to notes and expected in this function, so each run must have finished
        // before the function returns.
        runs.append(QtConcurrent::run([&] {
            // Each run counts its own mismatches and hands back the number, so the threads share
            // no counter and the checks stay on the test's thread.
            int wrong = 0;
            for (int i = 0; i < 200; ++i)
                wrong += X::extract(std::nullopt, std::nullopt, notes) != expected;
            return wrong;
        }));
    }
    // Asking for the result waits for the run. EXPECT_EQ does not leave the function on a failure,
    // so the loop waits for the remaining runs even then.
    for (QFuture<int>& run : runs)
        EXPECT_EQ(run.result(), 0);
}

TEST(MeetingURLExtractor, OpensOnlyWebAndPlatformSchemes)
{
    // Letter case in the scheme makes no difference. The scheme has to match as a whole: "httpx"
    // is refused although it begins with "http", and a link without any scheme is refused too.
    const struct {
        const char* link;
        bool openable;
    } cases[] = {
        {"https://zoom.us/j/1", true},
        {"HTTP://example.com", true},
        {"ZoomMTG://zoom.us/join?confno=1", true},
        {"msteams:/l/meetup-join/x", true},
        {"tel:+15550100", true},
        {"facetime-audio:alice@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,hello", false},
        {"mailto:alice@example.com", false},
        {"ftp://example.com/x", false},
        {"smb://server/share", false},
        {"vbscript:x", false},
        {"about:blank", false},
        {"httpx://example.com", false},
        {"//example.com/no-scheme", false},
        {"zoom.us/j/1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(X::isOpenableJoinURL(*url(c.link)), c.openable) << c.link;

    EXPECT_EQ(X::openableSchemes().size(), 24); // the table's 22 and the two web schemes
    // The list holds lower-case names, while links such as "ZoomMTG:" above are accepted in mixed
    // case. A new entry has to be written in lower case.
    for (const QString& scheme : X::openableSchemes())
        EXPECT_EQ(scheme, scheme.toLower());
    // This agrees with the "see http:example" case above, where the token scan must not take a web
    // scheme for a platform's.
    EXPECT_FALSE(X::knownSchemes().contains(QStringLiteral("http")));
}

TEST(MeetingURLExtractor, UnwrapsSafeLinksAroundTheFourPlatformsOneLevelDeep)
{
    // The first item whose name decodes to "url" decides. An item "url" without a value therefore
    // hides a later one that has a value. Names are decoded once: %75%72%6C is "url", but %2575rl
    // gives "%75rl" and does not match, nor does "URL" in capitals. The value must be a web link
    // to one of the four platforms; a wrapped safe link is not opened a second time, so the outer
    // link stays.
    const struct {
        const char* link;
        const char* expected; // nullptr: unchanged
    } cases[] = {
        {safeTeamsLink, teamsLink},
        {"https://nam04.safelinks.protection.outlook.com/?url=https%3A%2F%2Facme.zoom.us%2Fj%2F1%3Fpwd%3Dx&data=1",
         "https://acme.zoom.us/j/1?pwd=x"},
        {"https://gcc02.safelinks.protection.office365.us/?url=https%3A%2F%2Fmeet.google.com%2Fabc-defg-hij",
         "https://meet.google.com/abc-defg-hij"},
        {"HTTPS://EUR01.SAFELINKS.PROTECTION.OUTLOOK.COM/?url=http%3A%2F%2Facme.webex.com%2Fmeet%2Fx",
         "http://acme.webex.com/meet/x"},
        {"https://a.b.safelinks.protection.outlook.com/?data=1&url=https://zoom.us/j/1&url=https://zoom.us/j/2",
         "https://zoom.us/j/1"},
        // The name counts decoded; other items, even undecodable ones, are passed over.
        {"https://nam12.safelinks.protection.outlook.com/?%75%72%6C=https%3A%2F%2Fzoom.us%2Fj%2F1",
         "https://zoom.us/j/1"},
        {"https://nam12.safelinks.protection.outlook.com/?%E2%82=1&data=%E2%82&&=&url=https%3A%2F%2Fzoom.us%2Fj%2F1",
         "https://zoom.us/j/1"},
        // A value that cannot be decoded is taken as written.
        {"https://nam12.safelinks.protection.outlook.com/?url=https://zoom.us/j/1%E2%82", "https://zoom.us/j/1%E2%82"},
        // Not a safe-links host.
        {"https://safelinks.protection.outlook.com/?url=https%3A%2F%2Fzoom.us%2Fj%2F1", nullptr},
        {"https://nam12.safelinks.protection.outlook.com.evil.example/?url=https%3A%2F%2Fzoom.us%2Fj%2F1", nullptr},
        {"https://safelinks.evil.example/?url=https%3A%2F%2Fzoom.us%2Fj%2F1", nullptr},
        {"https://nam12.safelinks.protection.outlook.com%0A/?url=https%3A%2F%2Fzoom.us%2Fj%2F1", nullptr},
        // No usable "url" item.
        {"https://nam12.safelinks.protection.outlook.com/?URL=https%3A%2F%2Fzoom.us%2Fj%2F1", nullptr},
        {"https://nam12.safelinks.protection.outlook.com/?url&data=1", nullptr},
        {"https://nam12.safelinks.protection.outlook.com/?url&url=https%3A%2F%2Fzoom.us%2Fj%2F1", nullptr},
        {"https://nam12.safelinks.protection.outlook.com/?%2575rl=https%3A%2F%2Fzoom.us%2Fj%2F1", nullptr},
        {"https://nam12.safelinks.protection.outlook.com/?url=", nullptr},
        {"https://nam12.safelinks.protection.outlook.com/", nullptr},
        {"https://nam12.safelinks.protection.outlook.com/?url=zoom.us%2Fj%2F1", nullptr},
        {"https://nam12.safelinks.protection.outlook.com/?url=https%3A%2F%2Fzoom.us%2Fj%2F%7B1%7D", nullptr},
        // Wrapped links that are not unwrapped.
        {"https://nam12.safelinks.protection.outlook.com/?url=zoommtg%3A%2F%2Fzoom.us%2Fjoin", nullptr},
        {"https://nam12.safelinks.protection.outlook.com/?url=javascript%3Aalert(1)", nullptr},
        {"https://nam12.safelinks.protection.outlook.com/?url=https%3A%2F%2Fexample.com%2Fzoom.us", nullptr},
        {"https://nam12.safelinks.protection.outlook.com/?url=https%3A%2F%2Fmeet.jit.si%2FRoom", nullptr},
        {"https://nam12.safelinks.protection.outlook.com/?url=https%3A%2F%2Fnam12.safelinks.protection.outlook.com"
         "%2F%3Furl%3Dhttps%253A%252F%252Fzoom.us%252Fj%252F1",
         nullptr},
    };
    for (const auto& c : cases) {
        // Each link in the table has to parse, including those that are expected to stay as they
        // are.
        const Url given = *url(c.link);
        // Unwrapping returns the given link when it does not apply, so a null expectation is
        // compared with the link itself.
        EXPECT_EQ(X::unwrappingSafeLinks(given).text(), QString::fromUtf8(c.expected ? c.expected : c.link)) << c.link;
    }

    // An event's own link has no length limit: the wrapped link is found after any number of items.
    const std::optional<Url> many = Url::parse(QStringLiteral("https://nam12.safelinks.protection.outlook.com/?")
                                               + QStringLiteral("a%41=%42&").repeated(100'000)
                                               + QStringLiteral("url=https%3A%2F%2Fzoom.us%2Fj%2F1"));
    // The 100,000 items of nine characters each make a query of about 900,000 characters. The
    // assertion comes first because the optional is dereferenced below.
    ASSERT_TRUE(many);
    EXPECT_EQ(X::unwrappingSafeLinks(*many).text(), QStringLiteral("https://zoom.us/j/1"));
}

// The other items of a safe link are only split off, never decoded, so unwrapping one whose "url"
// item follows 100,000 others takes the same few allocations as after ten: the work is counted,
// not timed.
TEST(MeetingURLExtractor, UnwrappingDecodesNoneOfTheOtherQueryItems)
{
    // Without a working counter the comparison at the end would say nothing, so the test is
    // skipped and does not pass by accident.
    if (!test::AllocationCount::available())
        GTEST_SKIP() << "allocations are not counted in this build (another C library or a sanitizer)";
    // The name of each filler item contains an encoded "=" and "&" (%3D and %26). The query has to
    // be split as written; decoding it first would break one item into several.
    const auto safeLink = [](int items) {
        return Url::parse(QStringLiteral("https://nam12.safelinks.protection.outlook.com/?")
                          + QStringLiteral("data%3Dx%26y=%41%42%43%44%45&").repeated(items)
                          + QStringLiteral("url=https%3A%2F%2Fzoom.us%2Fj%2F1"));
    };
    // Both links are parsed before the counting starts, so the allocations for their long texts
    // are not included.
    const std::optional<Url> few = safeLink(10);
    const std::optional<Url> many = safeLink(100'000);
    ASSERT_TRUE(few && many);
    const auto allocationsToUnwrap = [](const Url& link) {
        const test::AllocationCount count;
        const Url unwrapped = X::unwrappingSafeLinks(link);
        // Read before the check below, which builds strings of its own and would add to the count.
        const qint64 allocations = count.count();
        EXPECT_EQ(unwrapped.text(), QStringLiteral("https://zoom.us/j/1"));
        return allocations;
    };
    // Without this first call, that one-time work would be counted in afterFew only, raising the
    // bound and hiding a real increase.
    allocationsToUnwrap(*few); // the patterns and tables are made on first use
    const qint64 afterFew = allocationsToUnwrap(*few);
    const qint64 afterMany = allocationsToUnwrap(*many);
    // The allowance of five absorbs small differences between the two runs. A single allocation
    // for each item would add 99,990 and fail clearly.
    EXPECT_LE(afterMany, afterFew + 5) << "after ten items " << afterFew;
}

TEST(MeetingURLExtractor, SplitsJoinedLinksBeforeASafeLink)
{
    // A null expectation means that nothing is cut. The cut comes before a second http or https
    // scheme that opens a safe link, unless a query parameter's name and "=" stand right before
    // it. The name of 26 letters and 7 digits has 33 characters, one more than the look-behind
    // takes, so that link is cut after the "=".
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"https://zoom.us/j/1https://nam12.safelinks.protection.outlook.com/?url=x", "https://zoom.us/j/1"},
        {"HTTPS://ZOOM.US/J/1HTTP://NAM12.SAFELINKS.PROTECTION.OUTLOOK.COM/", "HTTPS://ZOOM.US/J/1"},
        {"https://a.example/bhttps://gcc02.safelinks.protection.office365.us/?url=x", "https://a.example/b"},
        {"zoom.us/j/1https://nam12.safelinks.protection.outlook.com/", "zoom.us/j/1"},
        // The parameter look-behind takes names of 1 to 32 characters.
        {"https://a.example/r?u=https://nam12.safelinks.protection.outlook.com/x", nullptr},
        {"https://a.example/r?a=1&param_with.dots-1=https://nam12.safelinks.protection.outlook.com/x", nullptr},
        {"https://a.example/r?abcdefghijklmnopqrstuvwxyz0123456=https://nam12.safelinks.protection.outlook.com/x",
         "https://a.example/r?abcdefghijklmnopqrstuvwxyz0123456="},
        // Its own leading scheme does not count; the domain needs a label in front.
        {"https://nam12.safelinks.protection.outlook.com/?url=x", nullptr},
        {"https://a.example/xhttps://safelinks.protection.outlook.com/", nullptr},
        {"https://a.example/xhttps://safelinks.example.com/", nullptr},
        {"https://zoom.us/j/1https://example.com/", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(X::firstLink(QString::fromUtf8(c.text)), text(c.expected)) << c.text;
}

TEST(MeetingURLExtractor, MakesWebURLsFromCutTexts)
{
    // A text that has its own scheme keeps it, whatever was detected. One without a scheme takes
    // the detected scheme in lower case, but only http or https; with "mailto" or none there is no
    // URL. A space makes the text unusable in either form.
    const struct {
        const char* text;
        const char* detectedScheme;
        const char* expected;
    } cases[] = {
        {"https://a.example/x", "http", "https://a.example/x"},
        {"mailto:a@example.com", "https", "mailto:a@example.com"},
        {"zoom.us/j/1", "HTTP", "http://zoom.us/j/1"},
        {"zoom.us/j/1", "https", "https://zoom.us/j/1"},
        {"zoom.us/j/1", "mailto", nullptr},
        {"zoom.us/j/1", nullptr, nullptr},
        {"https://a example", "https", nullptr},
        {"a example", "https", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linkText(X::webURL(QString::fromUtf8(c.text), text(c.detectedScheme))), text(c.expected)) << c.text;
}

} // namespace
} // namespace vantory
