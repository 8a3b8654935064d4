/*
 * Generates iCalendar text and runs the fixture around the feed store under test. The constructor
 * makes a first store from options(), and makeStore can swap in another on the same cache folder
 * and secrets. The store's callbacks write to lists and a counter held by shared pointers, so they
 * never refer to the fixture itself. On destruction the store settles first, then the collected
 * log lines are checked.
 */
#include "FeedStoreTestSupport.h"

namespace vantory::test {

QByteArray feedBody(int count, const QString& tag, const QString& calendarName)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantory//Tests//EN\r\nX-WR-CALNAME:"
                      + calendarName.toUtf8() + "\r\n";
    for (int n = 0; n < count; ++n) {
        // Event 0 runs 10:00 to 11:00 UTC, event 1 starts at 11:00: neighbours touch but never
        // overlap.
        const Instant start = storeNow.addSecs(3600 * (n + 1));
        const QByteArray stamp = start.toUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
        const QByteArray end = start.addSecs(3600).toUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
        text += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(n) + "@tests\r\nDTSTAMP:20251101T000000Z\r\n";
        text += "DTSTART:" + stamp + "\r\nDTEND:" + end + "\r\n";
        text += "SUMMARY:" + tag.toUtf8() + ' ' + QByteArray::number(n) + "\r\n";
        text += "LOCATION:https://meet.example.com/room-" + QByteArray::number(n) + "\r\nEND:VEVENT\r\n";
    }
    text += "END:VCALENDAR\r\n";
    return text;
}

FeedStoreTest::FeedStoreTest()
{
    makeStore(options());
}

FeedStoreTest::~FeedStoreTest()
{
    if (store)
        wait(store->settle());
    store.reset();
    // Feed addresses can carry tokens: every line names a feed by its id or host alone.
    for (const QString& line : logLines() + capture.messages()) {
        EXPECT_FALSE(line.contains(QStringLiteral("://"))) << line.toStdString();
        if (line.startsWith(QStringLiteral("Calendar link"))) {
            EXPECT_TRUE(line.contains(QStringLiteral("id=")) || line.contains(QStringLiteral("host=")))
                << line.toStdString();
        }
    }
}

FeedStoreOptions FeedStoreTest::options()
{
    FeedStoreOptions made;
    made.cacheDirectory = cacheFolder();
    made.secrets = secrets;
    made.now = [] { return storeNow; };
    made.calendarZone = [] { return berlin; };
    // The hook is looked up at each parse, so a test can set it after the store exists. The count
    // rises first, so a parse held up in the hook is already counted.
    made.beforeParse = [parses = parses, hook = beforeParse] {
        parses->fetch_add(1);
        if (*hook)
            (*hook)();
    };
    made.log = [mutex = linesMutex, lines = lines](const QString& line) {
        QMutexLocker lock(mutex.get());
        lines->append(line);
    };
    made.timeouts = {std::chrono::seconds(20), std::chrono::seconds(30)};
    return made;
}

void FeedStoreTest::makeStore(FeedStoreOptions made)
{
    // Work of the old store ends before a new one opens the same cache folder.
    if (store)
        wait(store->settle());
    store.reset();
    store = std::make_shared<CalendarLinkFeedStore>(std::move(made));
    store->setReadinessHandler([ready = ready, mutex = linesMutex](const Uuid& id) {
        QMutexLocker lock(mutex.get());
        ready->append(id);
    });
}

void FeedStoreTest::saveAddress(const Uuid& id, const QString& path, const QString& query)
{
    // The query is appended as given, so it must bring its own "?".
    ASSERT_FALSE(secrets->setURL(*Url::parse(server.url(path) + query), id).has_value());
}

std::optional<FeedOccurrences> FeedStoreTest::occurrencesSoon(const Uuid& id)
{
    const DateInterval window{storeNow, storeNow.addSecs(3 * 86400)};
    // This first answer is dropped: asking starts the work, and the second call reads what it
    // left.
    wait(store->readyOccurrences(id, window, berlin, std::nullopt));
    wait(store->settle());
    return wait(store->readyOccurrences(id, window, berlin, std::nullopt));
}

QStringList FeedStoreTest::logLines() const
{
    // The copy is complete before the lock is released.
    QMutexLocker lock(linesMutex.get());
    return *lines;
}

} // namespace vantory::test
