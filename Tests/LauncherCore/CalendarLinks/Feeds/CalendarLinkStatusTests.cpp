#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkStatus.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkAdoptError.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFetchError.h"
#include "SharedCore/Iso8601.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Kind = CalendarLinkFetchError::Kind;

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QString digest(int n)
{
    return QString::number(n).rightJustified(64, u'0');
}

TEST(CalendarLinkFetchError, UserTextsAndLogDescriptions)
{
    struct Case {
        CalendarLinkFetchError error;
        const char* message;
        const char* description;
    };
    const Case cases[] = {
        {Kind::unreachable, "Couldn't reach the server", "unreachable"},
        {Kind::timedOut, "the server took too long to answer", "timedOut"},
        {CalendarLinkFetchError::http(404), "Link returned 404, it may have been reset", "http(404)"},
        {CalendarLinkFetchError::http(500), "Link returned 500, it may have been reset", "http(500)"},
        {Kind::notICalendar, "This link isn't a calendar", "notICalendar"},
        {Kind::missingURL, "Link missing; replace it", "missingURL"},
        {Kind::keychainAccessNeeded, "Can't read the keyring right now (it may be locked); click Edit to allow access",
         "keychainAccessNeeded"},
        {Kind::keychainUnavailable, "Couldn't read the keyring; Vantory will try again", "keychainUnavailable"},
        {Kind::noData, "The calendar server sent no data; try again later", "noData"},
        {Kind::cacheWriteFailed, "Couldn't save this calendar on your computer", "cacheWriteFailed"},
        {Kind::tooComplex, "This calendar is too complex to show completely", "tooComplex"},
        {Kind::cancelled, "Check cancelled", "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(c.error.message(u"the server"_s), QString::fromUtf8(c.message));
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.description));
    }
    // The host appears where the text names it, and nowhere in the HTTP text.
    EXPECT_EQ(CalendarLinkFetchError(Kind::unreachable).message(u"cal.example.com"_s),
              u"Couldn't reach cal.example.com"_s);
    EXPECT_FALSE(CalendarLinkFetchError::http(404).message(u"cal.example.com"_s).contains(u"example"));
}

TEST(CalendarLinkFetchError, EqualityComparesTheCodeOfHttpOnly)
{
    EXPECT_EQ(CalendarLinkFetchError::http(404), CalendarLinkFetchError::http(404));
    EXPECT_NE(CalendarLinkFetchError::http(404), CalendarLinkFetchError::http(500));
    EXPECT_NE(CalendarLinkFetchError(Kind::noData), CalendarLinkFetchError(Kind::tooComplex));
    EXPECT_EQ(CalendarLinkFetchError(Kind::noData), CalendarLinkFetchError(Kind::noData));
}

TEST(CalendarLinkAdoptError, Reasons)
{
    EXPECT_EQ(reason(CalendarLinkAdoptError::cacheNotCopied),
              u"its calendar saved on your computer couldn't be copied"_s);
    EXPECT_EQ(reason(CalendarLinkAdoptError::linkRemoved), u"the link was removed meanwhile"_s);
}

TEST(CalendarLinkStatus, JsonRoundTrips)
{
    CalendarLinkStatus full;
    full.lastSuccess = *Iso8601::parse(u"2025-03-04T09:30:00Z");
    full.lastError = CalendarLinkFetchError::http(404);
    full.etag = u"\"abc\""_s;
    full.lastModified = u"Tue, 04 Mar 2025 09:30:00 GMT"_s;
    full.rejectedBody = digest(1);
    full.timedOutBody = digest(2);
    full.bodyTimeouts = QList<CalendarLinkBodyTimeout>{{digest(3), 1}, {digest(4), 2}};
    full.bodyDigest = digest(5);

    CalendarLinkStatus timedOut;
    timedOut.lastError = Kind::timedOut;

    struct Case {
        const char* name;
        CalendarLinkStatus status;
        const char* json;
    };
    const Case cases[] = {
        {"empty", {}, "{}"},
        {"full", full,
         R"({"lastSuccess":"2025-03-04T09:30:00Z","lastError":{"http":{"_0":404}},"etag":"\"abc\"",
             "lastModified":"Tue, 04 Mar 2025 09:30:00 GMT",
             "rejectedBody":"0000000000000000000000000000000000000000000000000000000000000001",
             "timedOutBody":"0000000000000000000000000000000000000000000000000000000000000002",
             "bodyTimeouts":[{"digest":"0000000000000000000000000000000000000000000000000000000000000003","count":1},
                             {"digest":"0000000000000000000000000000000000000000000000000000000000000004","count":2}],
             "bodyDigest":"0000000000000000000000000000000000000000000000000000000000000005"})"},
        {"time-out", timedOut, R"({"lastError":{"timedOut":{}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.toJson(), json(c.json));
        const CalendarLinkStatus::DecodeResult decoded = CalendarLinkStatus::decode(c.status.encode());
        ASSERT_TRUE(decoded.status) << decoded.problem.toStdString();
        EXPECT_EQ(*decoded.status, c.status);
    }
    EXPECT_EQ(CalendarLinkStatus{}.encode(), "{}");

    // Every error case keeps its kind through the stored form.
    for (Kind kind : CalendarLinkFetchError::allKinds) {
        const CalendarLinkFetchError error = kind == Kind::http ? CalendarLinkFetchError::http(418) : kind;
        const CalendarLinkFetchError::DecodeResult decoded = CalendarLinkFetchError::fromJson(error.toJson());
        ASSERT_TRUE(decoded.error) << error.caseName().toStdString();
        EXPECT_EQ(*decoded.error, error);
    }
}

TEST(CalendarLinkStatus, ReadingIsTolerantOfGapsAndStrictAboutKinds)
{
    struct Case {
        const char* json;
        bool readable;
        const char* problem = ""; // part of the reason, when unreadable
    };
    const Case cases[] = {
        {R"({"lastSuccess":null,"etag":null,"bodyTimeouts":null,"lastError":null})", true},
        {R"({"somethingNew":[1,2],"etag":"x"})", true},
        // Unknown keys in "lastError" are ignored; exactly one case name must remain.
        {R"({"lastError":{"noData":{},"whatever":{}}})", true},
        {R"({"lastError":{}})", false, "Invalid number of keys found, expected one."},
        {R"({"lastError":{"noData":{},"tooComplex":{}}})", false, "Invalid number of keys found, expected one."},
        {R"({"lastError":{"somethingElse":{}}})", false, "Invalid number of keys found, expected one."},
        {R"({"lastError":{"http":{}}})", false, "_0"},
        {R"({"lastError":{"http":{"_0":"404"}}})", false, "_0"},
        {R"({"lastError":{"http":{"_0":404.5}}})", false, "_0"},
        {R"({"lastError":{"noData":true}})", false, "noData"},
        {R"({"lastError":"noData"})", false, "lastError"},
        {R"({"bodyTimeouts":[{"digest":"ab"}]})", false, "bodyTimeouts"},
        {R"({"bodyTimeouts":[{"count":1}]})", false, "bodyTimeouts"},
        {R"({"bodyTimeouts":[{"digest":"ab","count":1.5}]})", false, "bodyTimeouts"},
        {R"({"bodyTimeouts":{}})", false, "bodyTimeouts"},
        {R"({"etag":5})", false, "etag"},
        {R"({"bodyDigest":false})", false, "bodyDigest"},
        {R"({"lastSuccess":"2025-03-04T09:30:00.5Z"})", false, "lastSuccess"},
        {R"({"lastSuccess":741778200})", false, "lastSuccess"},
        {R"({)", false},
        {R"([])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const CalendarLinkStatus::DecodeResult decoded = CalendarLinkStatus::decode(QByteArray(c.json));
        EXPECT_EQ(decoded.status.has_value(), c.readable);
        if (!c.readable) {
            EXPECT_TRUE(decoded.problem.contains(QString::fromUtf8(c.problem))) << decoded.problem.toStdString();
        }
    }
    EXPECT_EQ(CalendarLinkStatus::decode(R"({"lastError":{"noData":{},"whatever":{}}})").status->lastError,
              CalendarLinkFetchError(Kind::noData));
    // An empty list is never kept.
    EXPECT_FALSE(CalendarLinkStatus::decode(R"({"bodyTimeouts":[]})").status->bodyTimeouts.has_value());
}

TEST(CalendarLinkStatus, TimeoutBookkeeping)
{
    CalendarLinkStatus status;
    EXPECT_EQ(status.timeouts(digest(1)), 0);
    EXPECT_EQ(status.noteTimeout(digest(1)), 1);
    ASSERT_TRUE(status.bodyTimeouts);
    EXPECT_EQ(status.bodyTimeouts->size(), 1);
    EXPECT_EQ(status.noteTimeout(digest(2)), 1);
    // Noting a digest again counts on and moves its entry to the end.
    EXPECT_EQ(status.noteTimeout(digest(1)), 2);
    EXPECT_EQ(*status.bodyTimeouts, (QList<CalendarLinkBodyTimeout>{{digest(2), 1}, {digest(1), 2}}));
    EXPECT_EQ(status.timeouts(digest(1)), 2);
    EXPECT_EQ(status.timeouts(digest(9)), 0);

    // Sixteen are kept: a seventeenth distinct digest drops the oldest.
    for (int n = 3; n <= 17; ++n)
        status.noteTimeout(digest(n));
    EXPECT_EQ(status.bodyTimeouts->size(), CalendarLinkStatus::maxBodyTimeouts);
    EXPECT_EQ(status.timeouts(digest(2)), 0);
    EXPECT_EQ(status.bodyTimeouts->first().digest, digest(1));
    EXPECT_EQ(status.bodyTimeouts->last().digest, digest(17));

    // Clearing an unknown digest changes nothing; clearing the only entry removes the key.
    CalendarLinkStatus single;
    single.noteTimeout(digest(1));
    const CalendarLinkStatus before = single;
    single.clearTimeouts(digest(2));
    EXPECT_EQ(single, before);
    single.clearTimeouts(digest(1));
    EXPECT_FALSE(single.bodyTimeouts.has_value());
    EXPECT_FALSE(single.toJson().contains(u"bodyTimeouts"));
    EXPECT_TRUE(single.isEmpty());
}

} // namespace
} // namespace vantory
