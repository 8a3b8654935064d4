#include "LauncherCore/CalendarLinks/Feeds/FeedBodyDigest.h"

#include "FeedStoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <functional>
#include <vector>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Kind = CalendarLinkFetchError::Kind;
using Route = test::FeedTestServer::Route;

const Uuid linkID = *Uuid::parse(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fixture's addresses behind a keyring that answers reads of some links late: once the test
// lets it, or after a minute, as a stopped keyring service would after its time-outs. Whether the
// store waited for such a read is told by whether it had answered, never by how long things took.
class SlowKeyring final : public CalendarLinkSecretStoring {
public:
    SlowKeyring(std::shared_ptr<InMemoryCalendarLinkSecretStore> inner, QSet<Uuid> slowIDs)
        : inner_(std::move(inner)),
          slowIDs_(std::move(slowIDs))
    {
    }

    // What the late read answers; `found` gives the stored address.
    std::atomic<CalendarLinkSecretRead::Kind> answer = CalendarLinkSecretRead::Kind::found;
    // One permit each time a late read has begun; one permit lets a late read answer.
    QSemaphore entered;
    QSemaphore release;
    // How many late reads have answered.
    std::atomic<int> answered = 0;

    CalendarLinkSecretRead read(const Uuid& id, bool allowingPrompt) override
    {
        if (!slowIDs_.contains(id))
            return inner_->read(id, allowingPrompt);
        entered.release();
        release.tryAcquire(1, 60'000);
        ++answered;
        if (answer == CalendarLinkSecretRead::Kind::found)
            return inner_->read(id, allowingPrompt);
        return {answer, std::nullopt};
    }
    std::optional<Url> url(const Uuid& id) override { return inner_->url(id); }
    std::optional<CalendarLinkSecretError> setURL(const Url& url, const Uuid& id) override
    {
        return inner_->setURL(url, id);
    }
    std::optional<CalendarLinkSecretError> removeURL(const Uuid& id) override { return inner_->removeURL(id); }
    CalendarLinkSecretIDs allIDs() override { return inner_->allIDs(); }

private:
    const std::shared_ptr<InMemoryCalendarLinkSecretStore> inner_;
    const QSet<Uuid> slowIDs_;
};

class FeedRefreshTest : public test::FeedStoreTest {
protected:
    void serve(Route route) { server.setRoute(u"/feed.ics"_s, std::move(route)); }
    QList<test::FeedTestServer::Request> sent() const { return server.requests(u"/feed.ics"_s); }
    std::optional<Kind> lastError()
    {
        return status(linkID).lastError ? std::optional(status(linkID).lastError->kind()) : std::nullopt;
    }

    const QByteArray body = test::feedBody(3);
};

const Uuid otherID = *Uuid::parse(u"0F0F0F0F-1111-4222-8333-444444444444");
// Links whose reads answer late besides `linkID`.
const QList<Uuid> moreSlowIDs = {
    *Uuid::parse(u"5A10A001-0000-4000-8000-000000000001"),
    *Uuid::parse(u"5A10A001-0000-4000-8000-000000000002"),
    *Uuid::parse(u"5A10A001-0000-4000-8000-000000000003"),
    *Uuid::parse(u"5A10A001-0000-4000-8000-000000000004"),
};

class SlowKeyringRefreshTest : public FeedRefreshTest {
protected:
    SlowKeyringRefreshTest()
    {
        FeedStoreOptions made = options();
        made.secrets = keyring;
        makeStore(made);
        saveAddress(linkID, u"/feed.ics"_s);
        saveAddress(otherID, u"/other.ics"_s);
        serve(Route(200, body));
        server.setRoute(u"/other.ics"_s, Route(200, test::feedBody(2, u"Other"_s)));
    }

    ~SlowKeyringRefreshTest() override
    {
        // Reads a failed test left waiting answer now rather than keep a keyring thread.
        keyring->release.release(1 + int(moreSlowIDs.size()));
    }

    // Starts a refresh of a slow link and returns once its keyring read has begun.
    QCoro::Task<bool> refreshReadingSlowly(const Uuid& id = linkID, CancellationToken cancellation = {})
    {
        QCoro::Task<bool> refreshing = store->refresh(id, cancellation);
        EXPECT_TRUE(test::spinUntil([&] { return keyring->entered.available() > 0; }));
        keyring->entered.acquire();
        return refreshing;
    }

    const std::shared_ptr<SlowKeyring> keyring =
        std::make_shared<SlowKeyring>(secrets, QSet<Uuid>(moreSlowIDs.cbegin(), moreSlowIDs.cend()) << linkID);
};

TEST_F(SlowKeyringRefreshTest, QueriesOfOtherLinksAnswerWhileTheReadWaitsAndItsOutcomeStillCounts)
{
    ASSERT_TRUE(refresh(otherID));
    const DateInterval soon{test::storeNow, test::storeNow.addSecs(3 * 86400)};
    struct Case {
        CalendarLinkSecretRead::Kind answer;
        std::optional<Kind> error;
        bool refreshed = false;
    };
    const Case cases[] = {
        {CalendarLinkSecretRead::Kind::absent, Kind::missingURL},
        {CalendarLinkSecretRead::Kind::needsAccess, Kind::keychainAccessNeeded},
        // Nothing written: the error before stays.
        {CalendarLinkSecretRead::Kind::deferred, Kind::keychainAccessNeeded},
        {CalendarLinkSecretRead::Kind::unavailable, Kind::keychainUnavailable},
        {CalendarLinkSecretRead::Kind::found, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c.answer).toStdString());
        keyring->answer = c.answer;
        QCoro::Task<bool> refreshing = refreshReadingSlowly();

        const int answeredBefore = keyring->answered;
        const std::optional<FeedOccurrences> other = wait(store->readyOccurrences(otherID, soon, test::berlin, {}));
        // Answered while the read still waits: held up by it, the answer would have come after it.
        EXPECT_EQ(keyring->answered, answeredBefore);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->occurrences.size(), 2);

        keyring->release.release();
        EXPECT_EQ(wait(std::move(refreshing)), c.refreshed);
        EXPECT_EQ(lastError(), c.error);
    }
    EXPECT_EQ(status(linkID).lastSuccess, test::storeNow);
    EXPECT_EQ(sent().size(), 1);
}

TEST_F(SlowKeyringRefreshTest, ALinkRemovedDisabledOrGivenUpWhileItsAddressIsReadIsNotFetched)
{
    struct Case {
        const char* name;
        Uuid id;
        std::function<void(const CancellationToken&)> meanwhile;
    };
    const Case cases[] = {
        {"removed", linkID, [&](const CancellationToken&) { wait(store->remove(linkID)); }},
        {"disabled", moreSlowIDs[0],
         [&](const CancellationToken&) { wait(store->setLinkStates({}, {moreSlowIDs[0]})); }},
        {"cancelled", moreSlowIDs[1], [](const CancellationToken& cancellation) { cancellation.cancel(); }},
        {"every link removed", moreSlowIDs[2], [&](const CancellationToken&) { wait(store->removeAll()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveAddress(c.id, u"/feed.ics"_s);
        const CancellationToken cancellation;
        QCoro::Task<bool> refreshing = refreshReadingSlowly(c.id, cancellation);
        c.meanwhile(cancellation);
        keyring->release.release();
        EXPECT_FALSE(wait(std::move(refreshing)));
        EXPECT_TRUE(sent().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(statusPath(c.id)));
    }
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(SlowKeyringRefreshTest, ReadsThatHangKeepNoOtherLinkFromBeingRead)
{
    keyring->answer = CalendarLinkSecretRead::Kind::unavailable;
    std::vector<QCoro::Task<bool>> hanging;
    for (const Uuid& id : QList<Uuid>{linkID} + moreSlowIDs)
        hanging.push_back(store->refresh(id));

    struct Answer {
        bool done = false;
        bool changed = false;
    };
    const auto answer = std::make_shared<Answer>();
    QCoro::Task<> other = [](QCoro::Task<bool> refreshing, std::shared_ptr<Answer> answer) -> QCoro::Task<> {
        answer->changed = co_await refreshing;
        answer->done = true;
    }(store->refresh(otherID), answer);
    // While the keyring holds the five reads, only threads of their own can read the sixth link's
    // address: it is read, and the five have begun, before any of them answered.
    EXPECT_TRUE(test::spinUntil([&] { return answer->done; }, 30'000));
    EXPECT_TRUE(test::spinUntil([&] { return keyring->entered.available() == 5; }, 30'000));
    EXPECT_EQ(keyring->answered, 0);

    keyring->release.release(5);
    wait(std::move(other));
    EXPECT_TRUE(answer->changed);
    for (QCoro::Task<bool>& refreshing : hanging)
        EXPECT_FALSE(wait(std::move(refreshing)));
    for (const Uuid& id : QList<Uuid>{linkID} + moreSlowIDs)
        EXPECT_EQ(status(id).lastError, CalendarLinkFetchError(Kind::keychainUnavailable)) << id.text().toStdString();
}

TEST_F(SlowKeyringRefreshTest, ARefreshOfALinkWhoseAddressIsBeingReadWaitsForThatRead)
{
    QCoro::Task<bool> first = refreshReadingSlowly();
    QCoro::Task<bool> second = store->refresh(linkID);
    // Calls from one thread run in order: once this answers, the second refresh wants its address.
    status(otherID);
    keyring->release.release();
    const bool firstChanged = wait(std::move(first));
    const bool secondChanged = wait(std::move(second));
    // One read served both, so a link never holds more than one keyring thread.
    EXPECT_EQ(keyring->entered.available(), 0);
    // One of them installs the body; the other, overtaken, gives way to it.
    EXPECT_NE(firstChanged, secondChanged);
    EXPECT_EQ(status(linkID).lastSuccess, test::storeNow);
}

TEST_F(SlowKeyringRefreshTest, AStoreGoesAtOnceWhileAReadHangs)
{
    // The application's quit ends the store: a keyring that answers nothing must not hold it up.
    QCoro::Task<bool> refreshing = refreshReadingSlowly();
    store.reset();
    EXPECT_EQ(keyring->answered, 0) << "the store waited for the read";
    // The read's late answer finds no store; the refresh that waited for it is never resumed.
    keyring->release.release();
}

TEST_F(FeedRefreshTest, NoAddressSetsMissingURLWithoutTouchingTheNetwork)
{
    EXPECT_FALSE(refresh(linkID));
    EXPECT_EQ(lastError(), Kind::missingURL);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(logLines(), QStringList{u"Calendar link missing URL id="_s + linkID.text()});
}

TEST_F(FeedRefreshTest, FirstRequestUnconditionalThenWithValidatorsThenUnconditionalWithoutTheCache)
{
    saveAddress(linkID, u"/feed.ics"_s);
    serve(Route(200, body).withETag("\"v1\"").withLastModified("Mon, 01 Dec 2025 08:00:00 GMT"));

    EXPECT_TRUE(refresh(linkID));
    ASSERT_EQ(sent().size(), 1);
    EXPECT_FALSE(sent()[0].headers.contains("if-none-match"));
    EXPECT_FALSE(sent()[0].headers.contains("if-modified-since"));
    CalendarLinkStatus first = status(linkID);
    EXPECT_EQ(first.lastSuccess, test::storeNow);
    EXPECT_EQ(first.lastError, std::nullopt);
    EXPECT_EQ(first.etag, u"\"v1\""_s);
    EXPECT_EQ(first.lastModified, u"Mon, 01 Dec 2025 08:00:00 GMT"_s);
    EXPECT_EQ(first.bodyDigest, FeedBodyDigest::of(body));
    EXPECT_EQ(readFile(bodyPath(linkID)), body);
    EXPECT_EQ(CalendarLinkStatus::decode(readFile(statusPath(linkID))).status, first);
    EXPECT_EQ(*ready, QList<Uuid>{linkID});
    const std::optional<FeedOccurrences> shown = occurrencesSoon(linkID);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->calendarName, u"Team"_s);
    EXPECT_EQ(shown->occurrences.size(), 3);

    // The server confirms with 304: a success that changes nothing.
    EXPECT_FALSE(refresh(linkID));
    ASSERT_EQ(sent().size(), 2);
    EXPECT_EQ(sent()[1].headers.value("if-none-match"), QByteArray("\"v1\""));
    EXPECT_EQ(sent()[1].headers.value("if-modified-since"), QByteArray("Mon, 01 Dec 2025 08:00:00 GMT"));
    EXPECT_EQ(status(linkID).lastError, std::nullopt);
    EXPECT_EQ(parses->load(), 1);

    // Without the cached body the request goes out unconditional again.
    QFile::remove(bodyPath(linkID));
    EXPECT_TRUE(refresh(linkID));
    ASSERT_EQ(sent().size(), 3);
    EXPECT_FALSE(sent()[2].headers.contains("if-none-match"));
    EXPECT_EQ(readFile(bodyPath(linkID)), body);
}

TEST_F(FeedRefreshTest, FailuresKeepTheLoadedFeedTheBodyAndTheValidators)
{
    saveAddress(linkID, u"/feed.ics"_s);
    serve(Route(200, body).withETag("\"v1\""));
    ASSERT_TRUE(refresh(linkID));
    const CalendarLinkStatus good = status(linkID);

    struct Case {
        const char* name;
        Route route;
        CalendarLinkFetchError error;
    };
    const Case cases[] = {
        {"not found", Route(404, "gone"), CalendarLinkFetchError::http(404)},
        {"no content", Route(204), CalendarLinkFetchError::http(204)},
        {"partial content", Route(206, "BEGIN"), CalendarLinkFetchError::http(206)},
        {"proxy authentication", Route(407), CalendarLinkFetchError::http(407)},
        {"redirect without a place", Route(307), CalendarLinkFetchError::http(307)},
        {"a sign-in page", Route(200, "<html><body>Sign in</body></html>").typed("text/html"), Kind::notICalendar},
        {"too large", Route(200, QByteArray(CalendarLinkFeedStore::maxBodyBytes + 1, 'x')), Kind::notICalendar},
        {"cut off", Route(200, body.repeated(50)).cutOff(), Kind::unreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.route);
        EXPECT_FALSE(refresh(linkID));
        const CalendarLinkStatus failed = status(linkID);
        EXPECT_EQ(failed.lastError, c.error);
        EXPECT_EQ(failed.lastSuccess, good.lastSuccess);
        EXPECT_EQ(failed.etag, good.etag);
        EXPECT_EQ(failed.bodyDigest, good.bodyDigest);
        EXPECT_EQ(readFile(bodyPath(linkID)), body);
        const std::optional<FeedOccurrences> shown = occurrencesSoon(linkID);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->occurrences.size(), 3);
        EXPECT_TRUE(logLines().constLast().startsWith(u"Calendar link refresh failed id="_s + linkID.text()
                                                      + u" host=127.0.0.1 error="_s + c.error.description()));
    }
    EXPECT_EQ(parses->load(), 2) << "only the first body and the sign-in page were parsed";
}

TEST_F(FeedRefreshTest, StalledServerTimesOut)
{
    FeedStoreOptions quick = options();
    quick.timeouts = {std::chrono::milliseconds(300), std::chrono::seconds(30)};
    makeStore(quick);
    saveAddress(linkID, u"/feed.ics"_s);
    serve(Route(200, body).stallingAfter(20));
    EXPECT_FALSE(refresh(linkID));
    EXPECT_EQ(lastError(), Kind::timedOut);
}

TEST_F(FeedRefreshTest, NotModifiedWithoutACachedBodyAsksOnceMoreThenReportsNoData)
{
    saveAddress(linkID, u"/feed.ics"_s);
    serve(Route(304));
    EXPECT_FALSE(refresh(linkID));
    EXPECT_EQ(sent().size(), 2);
    EXPECT_EQ(lastError(), Kind::noData);
    EXPECT_EQ(status(linkID).lastSuccess, std::nullopt);
}

TEST_F(FeedRefreshTest, NotModifiedToARequestWithoutValidatorsIsNoData)
{
    // A cached body whose status kept no validators: the request carries none, so a 304 confirms
    // nothing and must not read as "updated just now".
    saveAddress(linkID, u"/feed.ics"_s);
    serve(Route(200, body));
    ASSERT_TRUE(refresh(linkID));
    const std::optional<Instant> before = status(linkID).lastSuccess;
    serve(Route(304));
    EXPECT_FALSE(refresh(linkID));
    EXPECT_EQ(sent().size(), 2);
    EXPECT_EQ(lastError(), Kind::noData);
    EXPECT_EQ(status(linkID).lastSuccess, before);
}

TEST_F(FeedRefreshTest, AnUnchangedBodyIsRecognisedWithoutParsing)
{
    saveAddress(linkID, u"/feed.ics"_s);
    serve(Route(200, body).withETag("\"v1\""));
    ASSERT_TRUE(refresh(linkID));
    // The server no longer honours the validator but sends the same bytes with a new one.
    server.setRoute(u"/feed.ics"_s, Route(200, body).withLastModified("Tue, 02 Dec 2025 08:00:00 GMT"));
    EXPECT_FALSE(refresh(linkID));
    EXPECT_EQ(parses->load(), 1);
    const CalendarLinkStatus unchanged = status(linkID);
    EXPECT_EQ(unchanged.etag, std::nullopt);
    EXPECT_EQ(unchanged.lastModified, u"Tue, 02 Dec 2025 08:00:00 GMT"_s);
    EXPECT_EQ(unchanged.lastError, std::nullopt);
    EXPECT_EQ(ready->size(), 1);

    // A new body is parsed, stored and installed.
    const QByteArray next = test::feedBody(5, u"Changed"_s);
    serve(Route(200, next));
    EXPECT_TRUE(refresh(linkID));
    EXPECT_EQ(readFile(bodyPath(linkID)), next);
    EXPECT_EQ(occurrencesSoon(linkID)->occurrences.size(), 5);
    EXPECT_EQ(ready->size(), 2);
}

TEST_F(FeedRefreshTest, AStatusThatCannotBeWrittenKeepsTheBodyAndTheShownFeed)
{
    saveAddress(linkID, u"/feed.ics"_s);
    serve(Route(200, body));
    ASSERT_TRUE(refresh(linkID));
    // The status file's place is taken: every status write fails from now on, as on a full disk.
    QFile::remove(statusPath(linkID));
    ASSERT_TRUE(QDir().mkdir(statusPath(linkID)));
    serve(Route(200, test::feedBody(5, u"Changed"_s)));
    EXPECT_FALSE(refresh(linkID));
    EXPECT_EQ(lastError(), Kind::cacheWriteFailed);
    EXPECT_EQ(readFile(bodyPath(linkID)), body);
    EXPECT_EQ(occurrencesSoon(linkID)->occurrences.size(), 3);
}

TEST_F(FeedRefreshTest, ALinkedCacheFolderIsNotUsedSoTheFeedCannotBeSaved)
{
    // The cache folder is a link to another folder: nothing is written where it leads.
    const QString elsewhere = home.path() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir(cacheFolder()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(elsewhere) && QDir().mkpath(QFileInfo(cacheFolder()).absolutePath()));
    ASSERT_TRUE(QFile::link(elsewhere, cacheFolder()));
    saveAddress(linkID, u"/feed.ics"_s);
    serve(Route(200, body));
    EXPECT_FALSE(refresh(linkID));
    EXPECT_EQ(lastError(), Kind::cacheWriteFailed);
    EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFileInfo(cacheFolder()).isSymLink());
}

// A write cut off by a kill leaves its temporary file beside the body or status file. The store's
// own leftovers go when it starts (the launch) and at the next write of that file (a refresh);
// nothing else in the folder is touched, and a link named like a temporary is neither removed nor
// followed.
TEST_F(FeedRefreshTest, TemporariesOfCutOffWritesGoWhenTheStoreStartsAndAtTheNextWrite)
{
    saveAddress(linkID, u"/feed.ics"_s);
    const QString outside = home.path() + u"/outside.ics"_s;
    const QString folder = cacheFolder() + u'/';
    const QString body = folder + linkID.text() + u".ics.tmp-"_s;
    const QString status = folder + linkID.text() + u".status.json.tmp-"_s;
    const QString otherBody = folder + otherID.text() + u".ics.tmp-2c"_s;
    const QStringList ofTheLink{body + u"1w5e11264sgsf"_s, status + u"0"_s};
    const QStringList others{
        body + u"ABC"_s,         body,
        body + u"abc.part"_s,    folder + linkID.text() + u".ics.bak"_s,
        folder + u"notes.txt"_s, folder + u"NOT-A-UUID.ics.tmp-abc"_s,
    };
    const QString link = body + u"link"_s;
    const struct {
        const char* name;
        std::function<void()> moment;
        bool otherLinksToo;
    } cases[] = {
        {"the store starts", [&] { makeStore(options()); }, true},
        {"a refresh writes the files", [&] { EXPECT_TRUE(refresh(linkID)); }, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(Route(200, test::feedBody(3, u"Round %1"_s.arg(++round))));
        ASSERT_TRUE(QDir().mkpath(cacheFolder()));
        for (const QString& file : ofTheLink + others + QStringList{otherBody}) {
            QFile made(file);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly) && made.write("BEGIN:VCAL") == 10) << file.toStdString();
        }
        QFile target(outside);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate) && target.write("theirs") == 6);
        target.close();
        ASSERT_TRUE(QFile::link(outside, link));

        c.moment();

        for (const QString& file : ofTheLink)
            EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
        // Another link's leftover goes with the next write of its own file, or at the next start.
        EXPECT_EQ(QFileInfo::exists(otherBody), !c.otherLinksToo);
        for (const QString& file : others)
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(readFile(outside), "theirs");
        ASSERT_TRUE(QFile::remove(link) && QFile::remove(outside));
    }
    EXPECT_EQ(readFile(bodyPath(linkID)), test::feedBody(3, u"Round 2"_s));
}

TEST_F(FeedRefreshTest, ABodyThatTimesOutTwiceIsRejectedAndNotParsedAgain)
{
    // Every reading of this clock is an hour later: any deadline the parse examines has expired.
    FeedStoreOptions slow = options();
    auto ticks = std::make_shared<std::atomic<qint64>>(0);
    slow.clock.now = [ticks] { return std::chrono::hours(ticks->fetch_add(1)); };
    makeStore(slow);
    saveAddress(linkID, u"/feed.ics"_s);
    const QByteArray heavy = test::feedBody(400, u"Heavy"_s);
    const QString digest = FeedBodyDigest::of(heavy);
    serve(Route(200, heavy));

    EXPECT_FALSE(refresh(linkID));
    CalendarLinkStatus once = status(linkID);
    EXPECT_EQ(once.lastError, std::nullopt);
    EXPECT_EQ(once.timedOutBody, digest);
    EXPECT_EQ(once.timeouts(digest), 1);
    EXPECT_EQ(logLines().constLast(),
              u"Calendar link body took too long to parse; trying again next refresh id="_s + linkID.text());

    EXPECT_FALSE(refresh(linkID));
    CalendarLinkStatus twice = status(linkID);
    EXPECT_EQ(twice.lastError, CalendarLinkFetchError(Kind::tooComplex));
    EXPECT_EQ(twice.rejectedBody, digest);
    EXPECT_EQ(parses->load(), 2);

    EXPECT_FALSE(refresh(linkID));
    EXPECT_EQ(parses->load(), 2) << "a rejected body is not parsed again";
    EXPECT_EQ(lastError(), Kind::tooComplex);

    // A different body gets its chance (and times out once, like the first).
    serve(Route(200, test::feedBody(400, u"Other"_s)));
    EXPECT_FALSE(refresh(linkID));
    EXPECT_EQ(parses->load(), 3);
}

TEST_F(FeedRefreshTest, ARemovalDuringTheParseDropsTheResult)
{
    saveAddress(linkID, u"/feed.ics"_s);
    serve(Route(200, body));
    QSemaphore entered;
    QSemaphore release;
    *beforeParse = [&] {
        entered.release();
        release.acquire();
    };
    QCoro::Task<bool> refreshing = store->refresh(linkID);
    // The server answers on this thread: its events run while the parse is awaited.
    ASSERT_TRUE(test::spinUntil([&] { return entered.available() > 0; }));
    wait(store->remove(linkID));
    release.release();
    EXPECT_FALSE(wait(std::move(refreshing)));
    EXPECT_FALSE(QFileInfo::exists(bodyPath(linkID)));
    EXPECT_FALSE(QFileInfo::exists(statusPath(linkID)));
    EXPECT_TRUE(ready->isEmpty());
    // A removed link stays removed.
    EXPECT_FALSE(refresh(linkID));
    EXPECT_EQ(sent().size(), 1);
}

TEST_F(FeedRefreshTest, CancellingDuringTheDownloadWritesNothing)
{
    saveAddress(linkID, u"/feed.ics"_s);
    serve(Route(200, body).stallingAfter(10));
    const CancellationToken cancellation;
    QTimer::singleShot(200, [cancellation] { cancellation.cancel(); });
    EXPECT_FALSE(wait(store->refresh(linkID, cancellation)));
    EXPECT_EQ(status(linkID), CalendarLinkStatus{});
    EXPECT_FALSE(QFileInfo::exists(statusPath(linkID)));
}

TEST_F(FeedRefreshTest, LogLinesNameTheLinkAndHostButNeverTheAddress)
{
    saveAddress(linkID, u"/feed.ics"_s, u"?token=SECRET-TOKEN"_s);
    serve(Route(404));
    server.setRoute(u"/feed.ics?token=SECRET-TOKEN"_s, Route(404, "no"));
    EXPECT_FALSE(refresh(linkID));
    wait(store->check(*Url::parse(server.url(u"/feed.ics?token=SECRET-TOKEN"_s))));
    const QStringList all = logLines() + capture.messages();
    ASSERT_FALSE(all.isEmpty());
    for (const QString& line : all) {
        EXPECT_FALSE(line.contains(u"SECRET"_s)) << line.toStdString();
        EXPECT_FALSE(line.contains(u"http://"_s)) << line.toStdString();
        if (line.startsWith(u"Calendar link"_s)) {
            EXPECT_TRUE(line.contains(u"id="_s) || line.contains(u"host="_s)) << line.toStdString();
        }
    }
}

} // namespace
} // namespace vantory
