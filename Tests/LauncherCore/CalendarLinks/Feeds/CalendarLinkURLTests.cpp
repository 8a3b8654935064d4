#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkURL.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

TEST(CalendarLinkURL, Normalize)
{
    struct Case {
        const char* text;
        std::variant<QString, CalendarLinkURLError> expected;
    };
    using enum CalendarLinkURLError;
    const Case cases[] = {
        {"https://cal.example.com/feed.ics", u"https://cal.example.com/feed.ics"_s},
        // https is kept byte for byte, whatever the scheme's or host's case.
        {"HTTPS://Cal.Example.com/Feed.ics?Token=AbC", u"HTTPS://Cal.Example.com/Feed.ics?Token=AbC"_s},
        {"  webcal://cal.example.com/a.ics\n", u"https://cal.example.com/a.ics"_s},
        {"\twebcals://cal.example.com/path/x.ics?key=1&b=%20c \r\n",
         u"https://cal.example.com/path/x.ics?key=1&b=%20c"_s},
        {"WebCal://user:pw@cal.example.com:8443/x", u"https://user:pw@cal.example.com:8443/x"_s},
        {"http://cal.example.com/a.ics", insecureHTTP},
        {"HTTP://cal.example.com/a.ics", insecureHTTP},
        {"https:///a.ics", invalid},
        {"https:cal.example.com/a.ics", invalid},
        {"cal.example.com/a.ics", invalid},
        {"ftp://cal.example.com/a.ics", invalid},
        {"mailto:someone@example.com", invalid},
        {"https://cal.example.com/a b.ics", invalid},
        {"", invalid},
        {"   \n ", invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::variant<Url, CalendarLinkURLError> result = CalendarLinkURL::normalize(QString::fromUtf8(c.text));
        if (const QString* expected = std::get_if<QString>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<Url>(result));
            EXPECT_EQ(std::get<Url>(result).text(), *expected);
        } else {
            ASSERT_TRUE(std::holds_alternative<CalendarLinkURLError>(result));
            EXPECT_EQ(std::get<CalendarLinkURLError>(result), std::get<CalendarLinkURLError>(c.expected));
        }
    }
}

TEST(CalendarLinkURL, RedactedShowsSchemeAndHostOnly)
{
    struct Case {
        const char* url;
        const char* redacted;
    };
    const Case cases[] = {
        {"https://user:secret@cal.example.com:8443/private/token123/basic.ics?key=abc#frag",
         "https://cal.example.com/…"},
        {"https://cal.example.com", "https://cal.example.com/…"},
        {"HTTPS://Cal.Example.com/x", "HTTPS://Cal.Example.com/…"},
        {"https://[2001:db8::1]:443/feed?t=1", "https://[2001:db8::1]/…"},
        {"webcal:/no-host/path?t=1", "webcal://unknown/…"},
        {"/relative/path?token=1", "https://unknown/…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<Url> url = Url::parse(QString::fromUtf8(c.url));
        ASSERT_TRUE(url);
        const QString redacted = CalendarLinkURL::redacted(*url);
        EXPECT_EQ(redacted, QString::fromUtf8(c.redacted));
        for (const QString& secret : {url->path(), url->query(), url->userInfo(), url->fragment()}) {
            if (secret.size() > 1) {
                EXPECT_FALSE(redacted.contains(secret)) << secret.toStdString();
            }
        }
    }
}

TEST(CalendarLinkURL, IsGoogle)
{
    EXPECT_TRUE(CalendarLinkURL::isGoogle(*Url::parse(u"https://calendar.google.com/calendar/ical/x/basic.ics")));
    EXPECT_TRUE(CalendarLinkURL::isGoogle(*Url::parse(u"https://Calendar.GOOGLE.com/calendar/ical/x/basic.ics")));
    EXPECT_FALSE(CalendarLinkURL::isGoogle(*Url::parse(u"https://google.com.example.com/calendar")));
    EXPECT_FALSE(CalendarLinkURL::isGoogle(*Url::parse(u"https://outlook.office365.com/owa/calendar/x/calendar.ics")));
    EXPECT_FALSE(CalendarLinkURL::isGoogle(*Url::parse(u"/calendar/ical/x/basic.ics")));
}

} // namespace
} // namespace vantory
