/*
 * Tests the download of a calendar feed against a local HTTP server whose routes are scripted to
 * answer, redirect, compress, stall or break off. Tests set a route and run the download to its
 * end with fetch(), or await it directly, then look at the result: either a response with status,
 * body and validators, or an error of one kind. A complete answer counts as a response whatever
 * its status, while errors stand for transport failures, time-outs, cancellation and bodies over
 * the size cap. The last test deletes the network session between the end of a download and the
 * moment its caller resumes.
 */
#include "LauncherCore/CalendarLinks/Feeds/FeedDownload.h"

#include "AwaitTask.h"
#include "FeedTestServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Kind = CalendarLinkFetchError::Kind;
using Route = test::FeedTestServer::Route;

// 45 bytes long; the gzip and redirect cases compare the received size with this one.
const QByteArray calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n";

// `session` is declared after `server` and so destroyed first: its connections and replies are
// gone before the server they talk to.
class FeedDownloadTest : public ::testing::Test {
protected:
    CalendarLinkResult<FeedResponse> fetch(const QString& path, FeedDownload::Timeouts timeouts = {},
                                           CancellationToken cancellation = {}, FeedRequest request = {})
    {
        // `path` counts only while the request has no URL. A test that needs validators or a
        // foreign address passes a complete request, and its path is then ignored.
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
    // Validators from an earlier answer, deliberately unlike those of the route, so that the
    // checks below can tell the server's values from an echo of the request's.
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
    // The server keeps the requests of the whole test, so the second one is found at index 1.
    ASSERT_EQ(plain.size(), 2);
    EXPECT_FALSE(plain[1].headers.contains("if-none-match"));
    EXPECT_FALSE(plain[1].headers.contains("if-modified-since"));
}

TEST_F(FeedDownloadTest, AnswersAndTheirOutcomes)
{
    const QByteArray exactly(FeedDownload::maxBodyBytes, 'x');
    const QByteArray oneMore(FeedDownload::maxBodyBytes + 1, 'x');
    // A case sets either `status` or `error`, which decides the branch taken below. A `bodySize`
    // of -1 leaves the size unchecked.
    struct Case {
        const char* name;
        Route route;
        std::optional<int> status;
        std::optional<Kind> error;
        qint64 bodySize = -1;
    };
    // The sign-in page shows that a download does not judge the content type: HTML with status 200
    // is a response like any other. For gzip the expected size is that of the decoded body.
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
        {"redirect followed", Route(307).redirecting(server.url(u"/target"_s).toLatin1()), 200, std::nullopt,
         calendar.size()},
        // Each hop answers with a status, but no answer ever completes.
        {"redirect loop", Route(302).redirecting("/case"), std::nullopt, Kind::unreachable},
    };
    // The redirect case ends here, so this route must exist before the loop starts.
    server.setRoute(u"/target"_s, Route(200, calendar));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute(u"/case"_s, c.route);
        // The limits are wide, so a download that hangs ends as timedOut and not as the expected
        // kind. In the declared case no body byte is ever sent: a download that waited for the
        // body would run into the 20 seconds without activity instead of giving notICalendar.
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

TEST_F(FeedDownloadTest, EveryCompletedAnswerGivesItsStatus)
{
    // Qt ends most of these with an error of its own (407 as a proxy's, a redirect without a
    // "Location" as an unknown protocol's), yet each is the server's whole answer.
    const int statuses[] = {201, 203, 204, 206, 300, 301, 302, 303, 305, 307, 308, 400, 401, 403,
                            404, 405, 407, 409, 410, 418, 429, 451, 500, 501, 502, 503, 504, 599};
    for (const int status : statuses) {
        SCOPED_TRACE(status);
        server.setRoute(u"/status"_s, Route(status));
        const CalendarLinkResult<FeedResponse> result = fetch(u"/status"_s);
        // Even 404 or 503 is a success at this level; what a status means is left to the caller.
        ASSERT_TRUE(result) << result.error()->description().toStdString();
        EXPECT_EQ(result->statusCode, status);
    }
}

TEST_F(FeedDownloadTest, CompressedBodiesAreCappedAsDecodedAndABrokenEncodingIsATransportFailure)
{
    // A real feed of 15 MiB that compresses far better than 40 to 1.
    const QByteArray event = "BEGIN:VEVENT\r\nUID:stand-up@tests\r\nDTSTAMP:20251101T000000Z\r\n"
                             "DTSTART:20251201T100000Z\r\nSUMMARY:Stand-up\r\nEND:VEVENT\r\n";
    // One event has 116 bytes, so 15,728,640 / 116 gives 135,591 repeats. With the 45 bytes around
    // them the feed has 15,728,601 bytes, just below 15 MiB.
    const QByteArray large =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event.repeated(15 * 1024 * 1024 / event.size()) + "END:VCALENDAR\r\n";
    // The damage starts at byte 40, behind the ten fixed bytes of a gzip header, so the stream
    // looks valid at first and fails while it is decoded. Deflate shrinks data at most about 1032
    // to 1, so 100,000 bytes leave more than the 80 that the loop touches.
    QByteArray corrupt = test::FeedTestServer::gzip(large.left(100'000));
    for (qsizetype i = 40; i < 80; ++i)
        corrupt[i] = char(corrupt[i] ^ 0x5A);
    const qint64 cap = FeedDownload::maxBodyBytes;
    struct Case {
        const char* name;
        Route route;
        std::optional<Kind> error;
        qint64 bodySize = -1;
    };
    // The cap applies to the decoded size. Zeros compress to a tiny fraction, so the 25 MiB and 1
    // GiB bodies are small on the wire and can be refused only by counting what comes out of the
    // decoder. encoded() labels a body without compressing it, which lets the last case send plain
    // text as gzip.
    const Case cases[] = {
        {"a 15 MiB feed", Route(200, large).gzipped(), std::nullopt, large.size()},
        {"exactly the cap once decoded", Route(200, test::FeedTestServer::gzipOfZeros(cap)).encoded("gzip"),
         std::nullopt, cap},
        {"inflates to 25 MiB", Route(200, test::FeedTestServer::gzipOfZeros(25 << 20)).encoded("gzip"),
         Kind::notICalendar},
        {"inflates to 1 GiB", Route(200, test::FeedTestServer::gzipOfZeros(qint64(1) << 30)).encoded("gzip"),
         Kind::notICalendar},
        {"corrupt gzip stream", Route(200, corrupt).encoded("gzip"), Kind::unreachable},
        {"plain text sent as gzip", Route(200, calendar).encoded("gzip"), Kind::unreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute(u"/case"_s, c.route);
        // A stall shows as a time-out long before these run out.
        const CalendarLinkResult<FeedResponse> result =
            fetch(u"/case"_s, {std::chrono::seconds(20), std::chrono::seconds(30)});
        if (c.error) {
            ASSERT_FALSE(result) << "status " << result->statusCode << ", " << result->body.size() << " bytes";
            EXPECT_EQ(result.error()->kind(), *c.error);
            continue;
        }
        ASSERT_TRUE(result) << result.error()->description().toStdString();
        EXPECT_EQ(result->statusCode, 200);
        EXPECT_EQ(result->body.size(), c.bodySize);
    }
}

TEST_F(FeedDownloadTest, TimeOutsRefusalsAndCancellation)
{
    // Ten of the 45 bytes arrive and then nothing more, so the download has begun but cannot
    // finish by itself.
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

    // The lambda cancels a copy of the token. This reaches the download because copies share one
    // state.
    const CancellationToken cancellation;
    // Fires while the await below is running. The stalled route makes sure that the download is
    // still open after 100 milliseconds.
    QTimer::singleShot(100, [cancellation] { cancellation.cancel(); });
    const CalendarLinkResult<FeedResponse> cancelled = fetch(u"/stall"_s, {}, cancellation);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error()->kind(), Kind::cancelled);
}

// The feed store's shutdown deletes its session, and the replies with it, while a download that
// has just ended still waits for the turn that hands its result to its caller: the download then
// ends with that result, without touching the reply that is gone.
TEST_F(FeedDownloadTest, ASessionDeletedBeforeTheCallerTakesTheResultIsNotTouched)
{
    server.setRoute(u"/feed.ics"_s, Route(200, calendar));
    // Deletes the session at an event of its own, which goes before the one that resumes the caller.
    struct SessionDeleter : QObject {
        // Made for this test rather than taken from the fixture, whose session must live until the
        // fixture is destroyed.
        QNetworkAccessManager* session = new QNetworkAccessManager;
        bool event(QEvent* event) override
        {
            // Just the posted user event deletes the session; other events a QObject receives are
            // handled as usual.
            if (event->type() != QEvent::User)
                return QObject::event(event);
            // Clears the pointer as it deletes, so the check after the download can see that the
            // deletion took place, and a second event would delete nothing.
            delete std::exchange(session, nullptr);
            return true;
        }
    } deleter;
    // The manager says a reply finished right after the reply's own handlers took its end.
    QObject::connect(deleter.session, &QNetworkAccessManager::finished, &deleter, [&deleter] {
        // Posted instead of deleting right here, because the manager is still emitting this very
        // signal. The high priority puts the event before those of normal priority already waiting
        // in the queue. Qt takes ownership of the event.
        QCoreApplication::postEvent(&deleter, new QEvent(QEvent::User), Qt::HighEventPriority);
    });
    const CalendarLinkResult<FeedResponse> result = test::await(
        FeedDownload::download(*deleter.session, FeedRequest{*Url::parse(server.url(u"/feed.ics"_s)), {}, {}}, {}, {}));
    // Proves that the order under test really occurred; without this check the test could pass
    // with the session still alive.
    EXPECT_EQ(deleter.session, nullptr) << "the session was not deleted before the caller took the result";
    ASSERT_TRUE(result) << result.error()->description().toStdString();
    EXPECT_EQ(result->body, calendar);
}

} // namespace
} // namespace vantory
