/*
 * Checks which parts of a plain text the detector takes for links, where each link ends and which
 * URL it gets. The detector runs through the text once and hands each match to a handler, with
 * progress reports in between; either handler can end the search by returning false. The long
 * table compares the matched text and its URL together, since the two differ when a scheme is
 * added or characters are encoded. The last test counts the calls to both handlers.
 */
#include "LauncherCore/Links/TextLinkDetector.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vantory {
namespace {

// Each match as "text -> url" (url "-" when none), for compact expectations.
QStringList detect(const QString& text)
{
    QStringList found;
    // The call returns when the search is over, so the handler can safely refer to local
    // variables. The empty progress handler at the end means that no reports are wanted.
    TextLinkDetector().enumerateMatches(text,
                                        [&](const LinkMatch& match) {
                                            // The matched text is cut out of the input by start
                                            // and length, so a wrong position shows up even when
                                            // the URL is right.
                                            found.append(text.mid(match.start, match.length) + QStringLiteral(" -> ")
                                                         + (match.url ? match.url->text() : QStringLiteral("-")));
                                            // Returning true asks for the next match; false would
                                            // end the search after the first.
                                            return true;
                                        },
                                        {});
    return found;
}

TEST(TextLinkDetector, FindsLinksAsPeopleWriteThem)
{
    // A closing bracket at the end stays only if it closes one inside the link. In "Foo_(bar))!"
    // the "!" goes first, then the outer ")", while the ")" after "bar" stays. Encoding changes
    // just what cannot stand in its place: a lone "%" becomes %25 and a second "#" becomes %23.
    // Square brackets are encoded in the path but kept around the IPv6 address. The last group
    // holds near misses, such as "1.5/2" or an address at "localhost", that must give nothing.
    const struct {
        const char* text;
        // The expected matches in the order of the text; an empty list means that nothing may be
        // found.
        QStringList expected;
    } cases[] = {
        {"Join https://zoom.us/j/123?pwd=abc now", {"https://zoom.us/j/123?pwd=abc -> https://zoom.us/j/123?pwd=abc"}},
        {"ZoomMTG://zoom.us/join?confno=1", {"ZoomMTG://zoom.us/join?confno=1 -> ZoomMTG://zoom.us/join?confno=1"}},
        {"Link:https://a.example/x", {"https://a.example/x -> https://a.example/x"}},
        // Trailing punctuation and closing brackets that close nothing inside the link.
        {"(https://meet.jit.si/Room).", {"https://meet.jit.si/Room -> https://meet.jit.si/Room"}},
        {"see https://a.example/x, https://b.example/y; done",
         {"https://a.example/x -> https://a.example/x", "https://b.example/y -> https://b.example/y"}},
        {"https://en.example.org/wiki/Foo_(bar))!",
         {"https://en.example.org/wiki/Foo_(bar) -> https://en.example.org/wiki/Foo_(bar)"}},
        {"[Join](https://a.example/j/1)", {"https://a.example/j/1 -> https://a.example/j/1"}},
        {"[https://a.example/x]", {"https://a.example/x -> https://a.example/x"}},
        {"'https://a.example/x'", {"https://a.example/x -> https://a.example/x"}},
        // Characters that never stand in a link end it.
        {"<a href=\"https://zoom.us/j/1\">Join</a>", {"https://zoom.us/j/1 -> https://zoom.us/j/1"}},
        {"https://a.example/x|Passcode", {"https://a.example/x -> https://a.example/x"}},
        {"\u00abhttps://a.example/x\u00bb", {"https://a.example/x -> https://a.example/x"}},
        {"\u201chttps://a.example/x\u201d", {"https://a.example/x -> https://a.example/x"}},
        {"https://a.example/x\u3002", {"https://a.example/x -> https://a.example/x"}},
        // Letters of any script stay in the link; its URL is percent-encoded.
        {"https://a.example/caf\u00e9 x", {"https://a.example/caf\u00e9 -> https://a.example/caf%C3%A9"}},
        {"https://a.example/100%", {"https://a.example/100% -> https://a.example/100%25"}},
        {"https://a.example/a#b#c", {"https://a.example/a#b#c -> https://a.example/a#b%23c"}},
        {"https://[2001:db8::1]/x[1]", {"https://[2001:db8::1]/x[1] -> https://[2001:db8::1]/x%5B1%5D"}},
        // "www." and bare host names with a path become http links.
        {"Visit www.example.com.", {"www.example.com -> http://www.example.com"}},
        {"WWW.Example.COM/a?b=1#c", {"WWW.Example.COM/a?b=1#c -> http://WWW.Example.COM/a?b=1#c"}},
        {"www.example.com:8080/x", {"www.example.com:8080/x -> http://www.example.com:8080/x"}},
        {"zoom.us/j/123 or meet.google.com/abc-defg-hij",
         {"zoom.us/j/123 -> http://zoom.us/j/123",
          "meet.google.com/abc-defg-hij -> http://meet.google.com/abc-defg-hij"}},
        {"(teams.cloud.microsoft/meet/1)", {"teams.cloud.microsoft/meet/1 -> http://teams.cloud.microsoft/meet/1"}},
        {"example.de/x", {"example.de/x -> http://example.de/x"}},
        {"example.com:8443/x", {"example.com:8443/x -> http://example.com:8443/x"}},
        // E-mail addresses become mailto links.
        {"Ask alice.smith+cal@example.com.", {"alice.smith+cal@example.com -> mailto:alice.smith+cal@example.com"}},
        {"bob@example.com,https://zoom.us/j/1",
         {"bob@example.com -> mailto:bob@example.com", "https://zoom.us/j/1 -> https://zoom.us/j/1"}},
        // The earliest link wins; what it contains is not found again.
        {"https://user@zoom.us/j/1", {"https://user@zoom.us/j/1 -> https://user@zoom.us/j/1"}},
        {"https://a.example/?mail=bob@example.com",
         {"https://a.example/?mail=bob@example.com -> https://a.example/?mail=bob@example.com"}},
        // Not links.
        {"http:// and https://) and ftp://.", {}},
        {"Main.Hall/West, Room 4.B/2, notes.txt, e.g. this, 1.5/2", {}},
        {"x.www.example.com a/b.com/c www.example", {}},
        {"a@b @example.com alice@ alice@localhost alice@example.c", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detect(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(TextLinkDetector, ReportsProgressAndStopsWhenTold)
{
    // Each repetition has 20 units, 19 for the link and one for the space.
    const QString text = QStringLiteral("https://a.example/1 ").repeated(10); // 200 units, ten links
    int reports = 0;
    int matches = 0;
    TextLinkDetector().enumerateMatches(
        text, [&](const LinkMatch&) { return ++matches > 0; }, [&] { return ++reports > 0; });
    EXPECT_EQ(matches, 10);
    // Progress is measured by distance in the text, one report for each full interval, and does
    // not depend on the number of links.
    EXPECT_EQ(reports, 200 / TextLinkDetector::progressInterval);

    // Both counters are reset because the handlers below decide by their values.
    matches = 0;
    reports = 0;
    TextLinkDetector().enumerateMatches(
        text, [&](const LinkMatch&) { return ++matches > 0; }, [&] { return ++reports < 2; });
    EXPECT_EQ(reports, 2);
    // The ten links were found in the first run, so the eight missing here show that a stop from
    // the progress handler ends the search and not just the reports.
    EXPECT_EQ(matches, 2) << "the second report comes after the second link and stops the rest";

    matches = 0;
    // The third match is still delivered, and the false it is answered with prevents the fourth.
    // With no progress handler set, the match handler alone decides.
    TextLinkDetector().enumerateMatches(text, [&](const LinkMatch&) { return ++matches < 3; }, {});
    EXPECT_EQ(matches, 3);
}

} // namespace
} // namespace vantory
