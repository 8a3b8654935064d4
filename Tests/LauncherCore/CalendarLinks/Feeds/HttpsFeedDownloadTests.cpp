#include "FeedStoreTestSupport.h"
#include "TlsLoopbackFront.h"

#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Route = test::FeedTestServer::Route;

// The bytes the process has in use on its heap, in every arena.
double heapInUse()
{
    return double(mallinfo2().uordblks);
}

// The process's resident memory in bytes.
double residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// The store behind the https front of the loopback server, whose certificate this process trusts
// for as long as the test runs (as a system trust store would).
class HttpsFeedStoreTest : public test::FeedStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        front = std::make_unique<test::TlsLoopbackFront>(quint16(QUrl(server.url(u"/"_s)).port()), folder.path());
        ASSERT_TRUE(front->error().isEmpty()) << front->error().toStdString();
        QSslConfiguration trusting = original;
        trusting.setCaCertificates({front->certificate()});
        QSslConfiguration::setDefaultConfiguration(trusting);
    }

    void TearDown() override { QSslConfiguration::setDefaultConfiguration(original); }

    CalendarLinkResult<CalendarLinkPreview> check(const QString& path)
    {
        CalendarLinkResult<CalendarLinkPreview> result = wait(store->check(*Url::parse(front->url(path))));
        // The server's record of requests would grow by each.
        server.clearRequests();
        return result;
    }

    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QTemporaryDir folder;
    std::unique_ptr<test::TlsLoopbackFront> front;
};

TEST_F(HttpsFeedStoreTest, RepeatedDownloadsOfAFeedKeepNoMemoryPerDownload)
{
    // Each answer closes its connection, so every download makes a TLS connection of its own, and
    // the server hands out session tickets on each.
    server.setRoute(u"/feed.ics"_s, Route(200, test::feedBody(3)));
    constexpr int warmUp = 50, measured = 500;
    for (int n = 0; n < warmUp; ++n)
        ASSERT_TRUE(check(u"/feed.ics"_s)) << "download " << n;
    const double before = heapInUse(), residentBefore = residentBytes();
    for (int n = 0; n < measured; ++n)
        ASSERT_TRUE(check(u"/feed.ics"_s)) << "download " << n;
    const double perDownload = (heapInUse() - before) / measured;
    std::printf("Per https download: live heap %+.0f bytes, resident memory %+.0f bytes\n", perDownload,
                (residentBytes() - residentBefore) / measured);
    EXPECT_LT(perDownload, 1024.0);
}

TEST_F(HttpsFeedStoreTest, ACertificateThatIsNotTrustedIsRefused)
{
    server.setRoute(u"/feed.ics"_s, Route(200, test::feedBody(3)));
    ASSERT_TRUE(check(u"/feed.ics"_s));
    QSslConfiguration::setDefaultConfiguration(original);
    const CalendarLinkResult<CalendarLinkPreview> refused = check(u"/feed.ics"_s);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error()->kind(), CalendarLinkFetchError::Kind::unreachable);
}

} // namespace
} // namespace vantory
