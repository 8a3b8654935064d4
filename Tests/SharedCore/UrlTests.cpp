/*
 * Pins down how Url::parse() splits a text into parts, what it refuses, and how equality, order,
 * hashing and percent coding behave. A refused text comes back as an empty optional, so the tests
 * that go on to compare parts check the result with ASSERT_TRUE, which leaves the test before an
 * empty one is dereferenced. Parts are compared as text, which fixes their letter case and their
 * encoding too.
 */
#include "SharedCore/Url.h"

#include <gtest/gtest.h>

using namespace vantory;

TEST(UrlTests, SplitsComponentsAndKeepsText)
{
    const auto url = Url::parse(u"HTTPS://user@Company.Zoom.us:8443/j/123?pwd=a%20b&x&y=1#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->text(), QStringLiteral("HTTPS://user@Company.Zoom.us:8443/j/123?pwd=a%20b&x&y=1#frag"));
    // Scheme and host keep the case they were written in, so a caller that compares them has to
    // allow for case itself.
    EXPECT_EQ(url->scheme(), QStringLiteral("HTTPS"));
    EXPECT_EQ(url->userInfo(), QStringLiteral("user"));
    EXPECT_EQ(url->host(), QStringLiteral("Company.Zoom.us"));
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), QStringLiteral("/j/123"));
    EXPECT_EQ(url->query(), QStringLiteral("pwd=a%20b&x&y=1"));
    EXPECT_EQ(url->fragment(), QStringLiteral("frag"));
    // query() stays encoded, while queryItems() splits it and decodes the values: a%20b becomes "a
    // b".
    const auto items = url->queryItems();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3);
    EXPECT_EQ((*items)[0], (Url::QueryItem{QStringLiteral("pwd"), QStringLiteral("a b")}));
    // A name without "=" has no value at all, which is kept apart from an empty one.
    EXPECT_EQ((*items)[1], (Url::QueryItem{QStringLiteral("x"), std::nullopt}));
    EXPECT_EQ((*items)[2], (Url::QueryItem{QStringLiteral("y"), QStringLiteral("1")}));
}

TEST(UrlTests, OtherShapes)
{
    const auto mail = Url::parse(u"mailto:a@example.com?subject=Hi");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->scheme(), QStringLiteral("mailto"));
    EXPECT_FALSE(mail->hasAuthority());
    EXPECT_EQ(mail->path(), QStringLiteral("a@example.com"));

    const auto native = Url::parse(u"zoommtg://zoom.us/join?confno=123");
    ASSERT_TRUE(native);
    EXPECT_EQ(native->host(), QStringLiteral("zoom.us"));

    const auto ipv6 = Url::parse(u"http://[::1]:80/x");
    ASSERT_TRUE(ipv6);
    // The brackets belong to the syntax of the authority and are not part of the host.
    EXPECT_EQ(ipv6->host(), QStringLiteral("::1"));

    const auto relative = Url::parse(u"/path/only");
    ASSERT_TRUE(relative);
    EXPECT_TRUE(relative->scheme().isEmpty());

    // No "?" gives no list; a "?" with nothing after it gives an empty list.
    EXPECT_FALSE(Url::parse(u"https://x.example/a")->queryItems().has_value());
    EXPECT_TRUE(Url::parse(u"https://x.example/a?")->queryItems()->isEmpty());
}

TEST(UrlTests, RefusesWhatIsNotUrlSyntax)
{
    const char16_t* refused[] = {
        u"https://example.com/a b", // space
        u"https://example.com/%zz", // stray percent
        u"https://example.com/%4",
        u"https://exa mple.com",
        u"https://example.com/\u00E9", // non-ASCII
        u"https://example.com/{x}",
        u"https://example.com/<x>",
        u"https://example.com/a\"b",
        u"https://example.com:80a/", // bad port
        u"1http://example.com", // bad scheme
        u":nothing",
        u"https://[::1/x",
        u"https://example.com/a[1]",
    };
    for (const char16_t* text : refused)
        EXPECT_FALSE(Url::parse(text)) << QString::fromUtf16(text).toStdString();
}

TEST(UrlTests, IdentityIsTheOriginalText)
{
    const auto a = Url::parse(u"https://Example.com/a");
    const auto b = Url::parse(u"https://example.com/a");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(*a, *Url::parse(u"https://Example.com/a"));
    // Equal values must hash alike, or lookups in a QHash would miss them.
    EXPECT_EQ(qHash(*a), qHash(*Url::parse(u"https://Example.com/a")));
    // "E" (0x45) sorts before "e" (0x65), so the order heeds case as equality does.
    EXPECT_TRUE(*a < *b);
}

TEST(UrlTests, PercentDecodingCanFail)
{
    EXPECT_EQ(Url::percentDecode(u"a%20b%C3%A9"), QString::fromUtf8("a b\u00E9"));
    // A plus sign is not turned into a space, unlike in form decoding.
    EXPECT_EQ(Url::percentDecode(u"plain+text"), QStringLiteral("plain+text"));
    EXPECT_FALSE(Url::percentDecode(u"100%").has_value());
    EXPECT_FALSE(Url::percentDecode(u"%G1").has_value());
    EXPECT_FALSE(Url::percentDecode(u"%FF").has_value()); // not UTF-8
    EXPECT_FALSE(Url::percentDecode(u"%C3").has_value()); // truncated sequence
    // The second argument names characters left as they are, here the slash; é becomes its two
    // UTF-8 bytes.
    EXPECT_EQ(Url::percentEncode(QString::fromUtf8("a b/\u00E9"), u"-._~/"), QStringLiteral("a%20b/%C3%A9"));
}
