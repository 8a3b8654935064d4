#include "LauncherCore/CalendarLinks/Feeds/FeedDownload.h"

#include "AwaitTask.h"
#include "FeedTestServer.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QTimer>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Kind = CalendarLinkFetchError::Kind;
using Route = test::FeedTestServer::Route;

const QByteArray calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n";

class FeedDownloadTest : public ::testing::Test {
protected:
    CalendarLinkResult<FeedResponse> fetch(const QString& path, FeedDownload::Timeouts timeouts = {},
                                           CancellationToken cancellation = {}, FeedRequest request = {})
    {
        if (request.url.text().isEmpty())
            request.url = *Url::parse(server.url(path));
        return test::await(FeedDownload::download(session, request, timeouts, cancellation));
    }

    test::FeedTestServer server;
    QNetworkAccessManager session;
};

TEST_F(FeedDownloadTest, ReadsTheBodyWithItsValidatorsAndSendsTheFeedRequest)
{
    server.setRoute(u"/feed.ics"_s,
                    Route(200, calendar).withETag("\"v1\"").withLastModified("Mon, 01 Dec 2025 10:00:00 GMT"));
    FeedRequest request{*Url::parse(server.url(u"/feed.ics"_s)), u"\"v0\""_s, u"Sun, 30 Nov 2025 10:00:00 GMT"_s};
    const CalendarLinkResult<FeedResponse> result = fetch(u"/feed.ics"_s, {}, {}, request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->statusCode, 200);
    EXPECT_EQ(result->body, calendar);
    EXPECT_EQ(result->etag, u"\"v1\""_s);
    EXPECT_EQ(result->lastModified, u"Mon, 01 Dec 2025 10:00:00 GMT"_s);

    const QList<test::FeedTestServer::Request> sent = server.requests(u"/feed.ics"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].headers.value("accept"), QByteArray("text/calendar, */*;q=0.5"));
    EXPECT_EQ(sent[0].headers.value("if-none-match"), QByteArray("\"v0\""));
    EXPECT_EQ(sent[0].headers.value("if-modified-since"), QByteArray("Sun, 30 Nov 2025 10:00:00 GMT"));
    EXPECT_FALSE(sent[0].headers.contains("cookie"));

    // The same request without validators sends neither field.
    ASSERT_TRUE(fetch(u"/feed.ics"_s));
    const QList<test::FeedTestServer::Request> plain = server.requests(u"/feed.ics"_s);
    ASSERT_EQ(plain.size(), 2);
    EXPECT_FALSE(plain[1].headers.contains("if-none-match"));
    EXPECT_FALSE(plain[1].headers.contains("if-modified-since"));
}

TEST_F(FeedDownloadTest, AnswersAndTheirOutcomes)
{
    const QByteArray exactly(FeedDownload::maxBodyBytes, 'x');
    const QByteArray oneMore(FeedDownload::maxBodyBytes + 1, 'x');
    struct Case {
        const char* name;
        Route route;
        std::optional<int> status;
        std::optional<Kind> error;
        qint64 bodySize = -1;
    };
    const Case cases[] = {
        {"not found", Route(404, "gone"), 404, std::nullopt},
        {"server error", Route(500, "oops"), 500, std::nullopt},
        {"no content", Route(204), 204, std::nullopt},
        {"html", Route(200, "<html><body>Sign in</body></html>").typed("text/html"), 200, std::nullopt, 33},
        {"gzip", Route(200, calendar).gzipped(), 200, std::nullopt, calendar.size()},
        {"exactly the cap, streamed", Route(200, exactly).unsized(), 200, std::nullopt, exactly.size()},
        {"exactly the cap, declared", Route(200, exactly), 200, std::nullopt, exactly.size()},
        {"one byte more, streamed", Route(200, oneMore).unsized(), std::nullopt, Kind::notICalendar},
        // Only the headers come: the declared length alone refuses it.
        {"one byte more, declared", Route(200, calendar).declaring(oneMore.size()).stallingAfter(0), std::nullopt,
         Kind::notICalendar},
        {"cut off", Route(200, calendar.repeated(100)).cutOff(), std::nullopt, Kind::unreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute(u"/case"_s, c.route);
        const CalendarLinkResult<FeedResponse> result =
            fetch(u"/case"_s, {std::chrono::seconds(20), std::chrono::seconds(30)});
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error()->kind(), *c.error);
            continue;
        }
        ASSERT_TRUE(result) << result.error()->description().toStdString();
        EXPECT_EQ(result->statusCode, *c.status);
        if (c.bodySize >= 0) {
            EXPECT_EQ(result->body.size(), c.bodySize);
        }
    }
}

TEST_F(FeedDownloadTest, TimeOutsRefusalsAndCancellation)
{
    server.setRoute(u"/stall"_s, Route(200, calendar).stallingAfter(10));
    // Nothing more arrives: the inactivity time-out ends it.
    CalendarLinkResult<FeedResponse> stalled =
        fetch(u"/stall"_s, {std::chrono::milliseconds(300), std::chrono::seconds(30)});
    ASSERT_FALSE(stalled);
    EXPECT_EQ(stalled.error()->kind(), Kind::timedOut);
    // The total cap ends it too.
    stalled = fetch(u"/stall"_s, {std::chrono::seconds(30), std::chrono::milliseconds(300)});
    ASSERT_FALSE(stalled);
    EXPECT_EQ(stalled.error()->kind(), Kind::timedOut);

    const CalendarLinkResult<FeedResponse> refused =
        fetch({}, {}, {}, FeedRequest{*Url::parse(test::FeedTestServer::refusedURL()), {}, {}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error()->kind(), Kind::unreachable);

    const CancellationToken cancellation;
    QTimer::singleShot(100, [cancellation] { cancellation.cancel(); });
    const CalendarLinkResult<FeedResponse> cancelled = fetch(u"/stall"_s, {}, cancellation);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error()->kind(), Kind::cancelled);
}

} // namespace
} // namespace vantory
