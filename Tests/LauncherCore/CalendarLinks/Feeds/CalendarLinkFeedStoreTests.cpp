/*
 * Exercises the feed store from outside: one-off checks of an address, loading of cached bodies,
 * occurrence queries, copying a cache to another id, and removal. The store's calls are
 * asynchronous, so the tests run them through wait(), and settle() lets background work end before
 * anything is counted. The fixture supplies the store, a local HTTP server, a parse counter, the
 * readiness reports and the log lines. Cached files are written before the link states are set,
 * because enabling a link is what starts its load.
 */
#include "LauncherCore/CalendarLinks/Feeds/FeedBodyDigest.h"

#include "FeedStoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Kind = CalendarLinkFetchError::Kind;
using Route = test::FeedTestServer::Route;

// The parse result is dereferenced unchecked during static initialisation, so each literal must be
// a well-formed UUID.
const Uuid oldID = *Uuid::parse(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid newID = *Uuid::parse(u"0F0F0F0F-1111-4222-8333-444444444444");
const Uuid thirdID = *Uuid::parse(u"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");

// A file that cannot be opened and an empty file both give an empty array, so tests that care
// about presence ask QFileInfo::exists instead.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QFile does not create missing folders, hence the mkpath. A failed ASSERT_TRUE leaves only this
// helper: the calling test is marked as failed but carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

using CalendarLinkFeedStoreTest = test::FeedStoreTest;

// Reports made before there is a handler are kept, one per id, at the place of the first. Here
// new, old, new is replayed as new, old.
TEST(FeedReadiness, ReplaysMissedLinksOnceInFirstNotificationOrder)
{
    FeedReadiness readiness;
    readiness.notify(newID);
    readiness.notify(oldID);
    readiness.notify(newID);
    // An empty handler counts as no handler: it must not use up the waiting ids, or the real one
    // set next would be told nothing.
    readiness.setHandler({});
    QList<Uuid> told;
    readiness.setHandler([&](const Uuid& id) { told.append(id); });
    EXPECT_EQ(told, (QList<Uuid>{newID, oldID}));
    // With a handler in place a report goes straight through, which makes three in all. Setting a
    // handler again must find the queue empty.
    readiness.notify(thirdID);
    EXPECT_EQ(told, (QList<Uuid>{newID, oldID, thirdID}));
    readiness.setHandler([&](const Uuid& id) { told.append(id); });
    EXPECT_EQ(told.size(), 3) << "nothing is replayed twice";
}

TEST_F(CalendarLinkFeedStoreTest, CheckGivesAPreviewOrTheErrorAndTouchesNoLink)
{
    // Weekly from a week ago, at this hour; one occurrence started an hour ago and still runs.
    const QByteArray weekly = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Weekly\r\n"
                              "X-APPLE-CALENDAR-COLOR:#FF8800\r\nBEGIN:VEVENT\r\nUID:w@tests\r\n"
                              "DTSTART:20251124T080000Z\r\nDTEND:20251124T100000Z\r\nRRULE:FREQ=WEEKLY\r\n"
                              "SUMMARY:Weekly\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // The rule has neither COUNT nor UNTIL, so the 2 expected below counts occurrences in a
    // limited span, not in the series.
    server.setRoute(u"/weekly.ics"_s, Route(200, weekly));
    const CalendarLinkResult<CalendarLinkPreview> preview =
        wait(store->check(*Url::parse(server.url(u"/weekly.ics"_s))));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview.value(), (CalendarLinkPreview{u"Weekly"_s, u"#FF8800"_s, 2, true}));

    // `line` is the expected last log line and `text` the message for the user. `parsed` tells
    // whether the body gets as far as the parser; it defaults to false, so only the HTML case sets
    // it.
    struct Case {
        const char* name;
        Route route;
        CalendarLinkFetchError error;
        const char* line;
        const char* text;
        bool parsed = false;
    };
    const char* const notACalendar = "This link isn't a calendar";
    // Even 304 and 204 are errors for a check, as neither answer carries a calendar to preview.
    // Zeros compress to roughly a thousandth of their size, so the gzip bodies are small on the
    // wire, and only a limit on the inflated bytes stops them.
    const Case cases[] = {
        {"not modified", Route(304), CalendarLinkFetchError::http(304),
         "Calendar link check failed host=127.0.0.1 error=http(304)", "Link returned 304, it may have been reset"},
        {"no content", Route(204), CalendarLinkFetchError::http(204),
         "Calendar link check failed host=127.0.0.1 error=http(204)", "Link returned 204, it may have been reset"},
        {"proxy authentication", Route(407), CalendarLinkFetchError::http(407),
         "Calendar link check failed host=127.0.0.1 error=http(407)", "Link returned 407, it may have been reset"},
        {"html", Route(200, "<html></html>").typed("text/html"), Kind::notICalendar,
         "Calendar link check failed host=127.0.0.1 error=notICalendar", notACalendar, true},
        // Refused while downloading, so never parsed.
        {"inflates to 25 MiB", Route(200, test::FeedTestServer::gzipOfZeros(25 << 20)).encoded("gzip"),
         Kind::notICalendar, "Calendar link check failed host=127.0.0.1 error=notICalendar", notACalendar},
        {"inflates to 1 GiB", Route(200, test::FeedTestServer::gzipOfZeros(qint64(1) << 30)).encoded("gzip"),
         Kind::notICalendar, "Calendar link check failed host=127.0.0.1 error=notICalendar", notACalendar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute(u"/case.ics"_s, c.route);
        // The counter runs on through the whole test, so each case compares the difference, not
        // the total.
        const int parsesBefore = parses->load();
        const CalendarLinkResult<CalendarLinkPreview> failed =
            wait(store->check(*Url::parse(server.url(u"/case.ics"_s))));
        ASSERT_FALSE(failed);
        EXPECT_EQ(*failed.error(), c.error);
        EXPECT_EQ(failed.error()->message(u"127.0.0.1"_s), QString::fromUtf8(c.text));
        EXPECT_EQ(logLines().constLast(), QString::fromLatin1(c.line));
        EXPECT_EQ(parses->load() - parsesBefore, c.parsed ? 1 : 0);
    }

    // The rest of the body is held back, so the check cannot complete by itself and has to end
    // through the cancellation.
    server.setRoute(u"/stall.ics"_s, Route(200, weekly).stallingAfter(5));
    const CancellationToken cancellation;
    // The lambda holds a copy of the token, and cancelling the copy cancels the check, since
    // copies share their state. The timer is set before the check because wait() blocks here while
    // the event loop runs.
    QTimer::singleShot(200, [cancellation] { cancellation.cancel(); });
    const CalendarLinkResult<CalendarLinkPreview> cancelled =
        wait(store->check(*Url::parse(server.url(u"/stall.ics"_s)), cancellation));
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error()->kind(), Kind::cancelled);
    EXPECT_EQ(cancelled.error()->message(u"127.0.0.1"_s), u"Check cancelled"_s);
    EXPECT_EQ(logLines().constLast(), u"Calendar link check cancelled host=127.0.0.1"_s);

    // After successes, failures and a cancellation alike, a check leaves no id behind and does not
    // even create the cache folder.
    EXPECT_TRUE(wait(store->knownIDs()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cacheFolder()));
}

TEST_F(CalendarLinkFeedStoreTest, EnabledLinksLoadTheirCachedBodiesAndDisabledOnesShowNothing)
{
    writeFile(bodyPath(oldID), test::feedBody(4));
    writeFile(bodyPath(newID), "<html>not a calendar</html>");
    wait(store->setLinkStates({oldID, newID}, {}));
    wait(store->settle());
    // Two reports for two links, although only one of the bodies is a calendar.
    EXPECT_EQ(ready->size(), 2);
    std::optional<FeedOccurrences> shown = wait(
        store->readyOccurrences(oldID, {test::storeNow, test::storeNow.addSecs(86400)}, test::berlin, std::nullopt));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->occurrences.size(), 4);
    EXPECT_TRUE(shown->occurrences[0].digest);
    EXPECT_TRUE(
        logLines().contains(u"Calendar link cache failed to load id="_s + newID.text() + u" error=notICalendar"_s));

    // A failed link is not loaded again by the link states, until it is disabled and enabled.
    const int parsed = parses->load();
    // Repeating the same states must start no parse, neither for the loaded link nor for the
    // failed one.
    wait(store->setLinkStates({oldID, newID}, {}));
    wait(store->settle());
    EXPECT_EQ(parses->load(), parsed);
    // Disabling drops the loaded record as well as the memory of the failed load, so both links
    // start afresh when enabled.
    wait(store->setLinkStates({}, {oldID, newID}));
    EXPECT_FALSE(wait(
        store->readyOccurrences(oldID, {test::storeNow, test::storeNow.addSecs(86400)}, test::berlin, std::nullopt)));
    // Both bodies are parsed again, hence the + 2 below: oldID because its record was dropped,
    // newID because its failure was forgotten.
    wait(store->setLinkStates({oldID, newID}, {newID}));
    wait(store->settle());
    EXPECT_EQ(parses->load(), parsed + 2) << "an id in both sets counts as enabled";
}

TEST_F(CalendarLinkFeedStoreTest, QueriesAnswerFromTheReadyRecordAndReexpandForAnotherWindowOrZone)
{
    writeFile(bodyPath(oldID), test::feedBody(3));
    wait(store->setLinkStates({oldID}, {}));
    wait(store->settle());
    // Baseline taken after the load has settled; the counts below are cumulative from here.
    const int parsed = parses->load();
    const DateInterval today{test::storeNow, test::storeNow.addSecs(86400)};
    ASSERT_TRUE(wait(store->readyOccurrences(oldID, today, test::berlin, u"Owner@Example.com"_s)));
    // Without this, a parse started in the background by the query could come after the count and
    // go unnoticed.
    wait(store->settle());
    EXPECT_EQ(parses->load(), parsed) << "another owner needs no work while nothing was cut";

    // The day that starts 100 days from now lies outside what was expanded at load, so the cached
    // body is parsed once more. The result is present but empty: the feed is known and has nothing
    // on that day.
    const DateInterval farAhead{test::storeNow.addSecs(100 * 86400), test::storeNow.addSecs(101 * 86400)};
    const std::optional<FeedOccurrences> far = wait(store->occurrences(oldID, farAhead, test::berlin, std::nullopt));
    EXPECT_EQ(parses->load(), parsed + 1);
    ASSERT_TRUE(far);
    EXPECT_TRUE(far->occurrences.isEmpty());

    // The same day in another zone needs its own expansion, the second parse since the baseline.
    wait(store->occurrences(oldID, today, QTimeZone("America/New_York"), std::nullopt));
    EXPECT_EQ(parses->load(), parsed + 2);
}

TEST_F(CalendarLinkFeedStoreTest, AdoptionCopiesTheCacheAndStatusAndIsRefusedForRemovedLinks)
{
    // Adopting an id onto itself succeeds even with nothing cached; nullopt means no error.
    EXPECT_EQ(wait(store->adopt(oldID, oldID)), std::nullopt);

    // Builds a source with both a good body and a recorded error: one download succeeds, then the
    // address is taken from the keyring and the next refresh fails with missingURL.
    saveAddress(oldID, u"/feed.ics"_s);
    server.setRoute(u"/feed.ics"_s, Route(200, test::feedBody(2)).withETag("\"v1\""));
    ASSERT_TRUE(refresh(oldID));
    ASSERT_FALSE(secrets->removeURL(oldID).has_value());
    EXPECT_FALSE(refresh(oldID));
    ASSERT_EQ(status(oldID).lastError, CalendarLinkFetchError(Kind::missingURL));

    EXPECT_EQ(wait(store->adopt(oldID, newID)), std::nullopt);
    EXPECT_EQ(readFile(bodyPath(newID)), readFile(bodyPath(oldID)));
    CalendarLinkStatus adopted = status(oldID);
    // The expected status is the source's without its error, as the missing address belongs to the
    // old id alone.
    adopted.lastError.reset();
    EXPECT_EQ(status(newID), adopted) << "the keyring error goes, the rest is copied";
    // Compared on disk too, so that the copy does not live in memory only.
    EXPECT_EQ(CalendarLinkStatus::decode(readFile(statusPath(newID))).status, adopted);
    // No settle() comes before this query: the copied body must be ready by the time adopt() has
    // finished.
    const std::optional<FeedOccurrences> shown = wait(
        store->readyOccurrences(newID, {test::storeNow, test::storeNow.addSecs(86400)}, test::berlin, std::nullopt));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->occurrences.size(), 2);

    // A status that cannot be written beside a body undoes the copy.
    ASSERT_TRUE(QDir().mkpath(statusPath(thirdID)));
    // A folder now stands where the status file would go, so writing that file fails after the
    // body could be copied. Neither a body nor a status may remain for thirdID.
    EXPECT_EQ(wait(store->adopt(oldID, thirdID)), CalendarLinkAdoptError::cacheNotCopied);
    EXPECT_FALSE(QFileInfo::exists(bodyPath(thirdID)));
    EXPECT_EQ(status(thirdID), CalendarLinkStatus{});
    // Clears the obstacle, so that the refusal further down can only come from the removal of
    // oldID.
    QDir(statusPath(thirdID)).removeRecursively();

    wait(store->remove(oldID));
    EXPECT_FALSE(QFileInfo::exists(bodyPath(oldID)));
    EXPECT_FALSE(QFileInfo::exists(statusPath(oldID)));
    EXPECT_EQ(wait(store->adopt(oldID, thirdID)), CalendarLinkAdoptError::linkRemoved);
    EXPECT_EQ(logLines().constLast(),
              u"Calendar link cache not adopted: a removed id id="_s + oldID.text() + u" to id="_s + thirdID.text());
}

// The clean-up removes a link's traces while the record in use does not name it; a back-up put back
// afterwards names it again. Only the link states decide: named by neither set it stays removed,
// named as disabled it is not fetched, named as enabled it is fetched, shown and adopted as before.
TEST_F(CalendarLinkFeedStoreTest, ARemovedLinkIsALinkAgainOnceTheLinkStatesNameIt)
{
    saveAddress(oldID, u"/feed.ics"_s);
    server.setRoute(u"/feed.ics"_s, Route(200, test::feedBody(2)));
    ASSERT_TRUE(refresh(oldID));
    wait(store->remove(oldID));
    // Counts requests that reached the server, since a refresh that returns false does not by
    // itself show that nothing was sent.
    const auto sent = [&] { return server.requests(u"/feed.ics"_s).size(); };

    wait(store->setLinkStates({newID}, {}));
    EXPECT_FALSE(refresh(oldID));
    wait(store->setLinkStates({}, {oldID}));
    EXPECT_FALSE(refresh(oldID));
    // The one request is the download made before the removal.
    EXPECT_EQ(sent(), 1) << "neither a link named by no set nor a disabled one is fetched";
    EXPECT_EQ(status(oldID), CalendarLinkStatus{});

    wait(store->setLinkStates({oldID}, {}));
    EXPECT_TRUE(refresh(oldID));
    EXPECT_EQ(sent(), 2);
    EXPECT_TRUE(status(oldID).lastSuccess);
    const std::optional<FeedOccurrences> shown = occurrencesSoon(oldID);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->occurrences.size(), 2);
    EXPECT_TRUE(wait(store->knownIDs()).contains(oldID));
    // The same adoption is refused while oldID counts as removed, so success shows that the mark
    // is gone.
    EXPECT_EQ(wait(store->adopt(oldID, thirdID)), std::nullopt);
}

TEST_F(CalendarLinkFeedStoreTest, KnownIDsAndRemoveAllGoByFilesNamedByALink)
{
    EXPECT_TRUE(wait(store->knownIDs()).isEmpty());
    // Neither content is a real feed or status: a file counts by the UUID in its name, without
    // being read as a calendar.
    writeFile(bodyPath(oldID), "x");
    writeFile(statusPath(oldID), "{}");
    writeFile(cacheFolder() + u"/notes.txt"_s, "keep");
    writeFile(cacheFolder() + u"/not-a-link.ics"_s, "keep");
    // newID has no body in the cache; the failed refresh alone is enough to make it known.
    saveAddress(newID, u"/missing.ics"_s);
    EXPECT_FALSE(refresh(newID));
    EXPECT_EQ(wait(store->knownIDs()), (QSet<Uuid>{oldID, newID}));

    wait(store->removeAll());
    EXPECT_TRUE(wait(store->knownIDs()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(bodyPath(oldID)));
    EXPECT_TRUE(QFileInfo::exists(cacheFolder() + u"/notes.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(cacheFolder() + u"/not-a-link.ics"_s));
    // The two calls put a removed id on either side in turn, first as the source and then as the
    // target.
    EXPECT_EQ(wait(store->adopt(oldID, thirdID)), CalendarLinkAdoptError::linkRemoved);
    EXPECT_EQ(wait(store->adopt(thirdID, newID)), CalendarLinkAdoptError::linkRemoved);
    wait(store->settle());
}

TEST_F(CalendarLinkFeedStoreTest, EventsReadTheCachedBodyWhole)
{
    writeFile(bodyPath(oldID), test::feedBody(3));
    // No link states are set here: reading the events depends on the cached file, not on the link
    // being enabled. An id without a file gives nullopt, as the last line checks.
    const std::optional<FeedEvents> events = wait(store->events(oldID));
    ASSERT_TRUE(events);
    EXPECT_EQ(events->calendarName, u"Team"_s);
    ASSERT_EQ(events->events.size(), 3);
    EXPECT_TRUE(events->events[0].location.has_value()) << "not slimmed";
    EXPECT_FALSE(wait(store->events(thirdID)));
}

} // namespace
} // namespace vantory
