#include "Platform/Eds/EdsTestReads.h"
#include "Platform/Eds/EdsTestSupport.h"

#include "EdsSupport/EdsTestServices.h"
#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"
#include "TestSupport/BusMonitor.h"
#include "TestSupport/RecordingLogSink.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace vantory;
using vantory::test::EdsTestCalendar;

namespace {

// A local calendar read once, and beside it a CalDAV calendar whose server takes connections into
// its queue and never answers them, as one behind a firewall that drops what it sends does: the
// store's open of it waits a minute and a half. Closing the server refuses the connections waiting,
// and the open answers at once.
class EdsUnansweredCalendarTests : public ::testing::Test {
protected:
    void start(std::chrono::seconds deadline)
    {
        QString error;
        local = test::calendarWith(QStringLiteral("Local"), &error);
        ASSERT_TRUE(local) << error.toStdString();
        store = std::make_shared<EdsEventStore>(EdsTimeouts{std::chrono::seconds(20), deadline});
        service = std::make_unique<CalendarService>(store, nullptr, test::fixedReadClock);
        ASSERT_EQ(QCoro::waitFor(service->requestAccessIfNeeded()), CalendarAccess::granted);
        // Opened and read alone first, whatever the deadline: the tests are about the other one.
        for (int tries = 0; tries < 10 && !read({local->uid()}).coverage.readCalendarIDs.contains(local->uid());
             ++tries) { }
        ASSERT_EQ(read({local->uid()}).coverage, (CalendarReadCoverage{{local->uid()}, true}));
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost)) << server.errorString().toStdString();
        remote = EdsTestCalendar::createOnServer(QStringLiteral("Remote"), server.serverPort(), &error);
        ASSERT_TRUE(remote) << error.toStdString();
    }

    QCoro::Task<CalendarFetchResult> reading(const QStringList& uids)
    {
        return service->fetchMeetings(3, 1, true, true, true, {uids.cbegin(), uids.cend()});
    }
    CalendarFetchResult read(const QStringList& uids) { return QCoro::waitFor(reading(uids)); }

    QTcpServer server;
    std::unique_ptr<EdsTestCalendar> local;
    std::unique_ptr<EdsTestCalendar> remote;
    std::shared_ptr<EdsEventStore> store;
    std::unique_ptr<CalendarService> service;
};

} // namespace

// The calendars of a read are read side by side: the local calendar, listed after the one whose
// server does not answer, is read while that one's open still waits, long before the read's deadline.
TEST_F(EdsUnansweredCalendarTests, TheOtherCalendarsAreReadWhileOneDoesNotAnswer)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    ASSERT_NO_FATAL_FAILURE(start(std::chrono::seconds(300)));
    test::BusMonitor bus({QStringLiteral("type='method_call'")});
    ASSERT_TRUE(bus.waitUntilWatching(60000));

    const QStringList factory = test::EdsTestServices::running(test::calendarFactory).keys();
    ASSERT_FALSE(factory.isEmpty()) << "no calendar factory runs";

    QCoro::Task<CalendarFetchResult> both = reading({remote->uid(), local->uid()});
    EXPECT_TRUE(bus.waitFor([&](const auto& seen) { return test::readsFromFactory(seen, factory); }, 60000))
        << "the local calendar was not read while the other one's open waited\n"
        << bus.describe().toStdString();
    EXPECT_FALSE(both.isReady()) << "the read did not wait for the calendar whose server had not answered";
    // Refused, the remote calendar opens at last, without events; the read then has both.
    server.close();
    const CalendarFetchResult read = QCoro::waitFor(both);
    EXPECT_EQ(test::titles(read.meetings), QStringList{"Local"});
    EXPECT_EQ(read.coverage, (CalendarReadCoverage{{local->uid(), remote->uid()}, true}));
}

// A calendar whose open outlasts the read's deadline is not waited for again, nor opened afresh, by
// the reads after it: its open goes on, and once it answers the calendar is read and the store says
// that its calendars changed, so that it is read without waiting for the next minute.
TEST_F(EdsUnansweredCalendarTests, AnOpenThatOutlastsTheDeadlineGoesOnAndItsCalendarIsReadOnceItAnswers)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    ASSERT_NO_FATAL_FAILURE(start(std::chrono::seconds(5)));
    test::BusMonitor bus({QStringLiteral("type='method_call'")});
    ASSERT_TRUE(bus.waitUntilWatching(60000));
    const QStringList uids{local->uid(), remote->uid()};
    test::ScopedLogCapture log;

    const CalendarFetchResult first = read(uids);
    // The local calendar answers in time, or stands as it last gave itself on a loaded machine.
    EXPECT_EQ(test::titles(first.meetings), QStringList{"Local"});
    EXPECT_FALSE(first.coverage.readCalendarIDs.contains(remote->uid()));
    EXPECT_FALSE(first.coverage.isComplete);
    EXPECT_TRUE(log.messages().join(u'\n').contains(
        QStringLiteral("Calendar %1 did not answer in time and is skipped").arg(remote->uid())))
        << log.messages().join(u'\n').toStdString();
    ASSERT_TRUE(test::seenUpToNow(bus));
    ASSERT_EQ(test::openCalls(bus.messages()), 1) << bus.describe().toStdString();
    const int opens = test::factoryCalls(bus.messages());

    QSignalSpy changed(store.get(), &EdsEventStore::storeChanged);
    const CalendarFetchResult second = read(uids);
    EXPECT_EQ(test::titles(second.meetings), QStringList{"Local"});
    EXPECT_FALSE(second.coverage.readCalendarIDs.contains(remote->uid()));
    ASSERT_TRUE(test::seenUpToNow(bus));
    EXPECT_EQ(test::factoryCalls(bus.messages()), opens) << "the calendar was opened afresh\n"
                                                         << bus.describe().toStdString();

    changed.clear();
    server.close();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !changed.isEmpty() && !store->eventsInHand({remote->uid()}).isEmpty(); }, 60000))
        << "the late answer was not read, or not reported";
    const CalendarFetchResult third = read(uids);
    EXPECT_TRUE(third.coverage.readCalendarIDs.contains(remote->uid()));
    ASSERT_TRUE(test::seenUpToNow(bus));
    EXPECT_EQ(test::factoryCalls(bus.messages()), opens) << "the calendar was opened afresh\n"
                                                         << bus.describe().toStdString();
}

// While a read waits for the calendar whose server does not answer, a meeting is added to the local
// calendar: the local calendar is read again at once, so that what the store has in hand holds the
// meeting long before the read ends, and the read gives the local calendar as it was read last, never
// as it answered before the change.
TEST_F(EdsUnansweredCalendarTests, AChangeReportedWhileTheReadWaitsForAnotherCalendarIsInHandAtOnceAndInTheRead)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    ASSERT_NO_FATAL_FAILURE(start(std::chrono::seconds(300)));
    const QSet<QString> localOnly{local->uid()};
    const auto inHand = [&] {
        return test::titles(
            QCoro::waitFor(service->meetingsInHand(3, 1, true, true, true, localOnly)).value_or(QList<Meeting>()));
    };
    test::BusMonitor bus({QStringLiteral("type='method_call',member='GetObjectList'"),
                          QStringLiteral("type='method_return'"), QStringLiteral("type='error'")});
    ASSERT_TRUE(bus.waitUntilWatching(60000));
    QCoro::Task<CalendarFetchResult> both = reading({remote->uid(), local->uid()});
    // The meeting is added once the read has the local calendar's events: they are without it.
    ASSERT_TRUE(bus.waitFor(
        [&](const QList<test::BusMonitor::Message>& seen) {
            return std::any_of(seen.cbegin(), seen.cend(), [&](const test::BusMonitor::Message& call) {
                return call.type == QLatin1String("mc") && bus.answerTo(call).has_value();
            });
        },
        60000))
        << "the read never had the local calendar's events\n"
        << bus.describe().toStdString();

    QString error;
    ASSERT_TRUE(local->add({QStringLiteral("BEGIN:VEVENT\nUID:added-1\nSUMMARY:Added\nDTSTART:20250304T140000Z\n"
                                           "DTEND:20250304T143000Z\nEND:VEVENT")},
                           &error))
        << error.toStdString();
    const QStringList expected{"Local", "Added"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return inHand() == expected; }, 60000))
        << "the change did not reach the meetings in hand while the read waited: "
        << inHand().join(u", ").toStdString();
    EXPECT_FALSE(both.isReady()) << "the read did not wait for the calendar whose server had not answered";

    server.close();
    const CalendarFetchResult read = QCoro::waitFor(both);
    EXPECT_EQ(test::titles(read.meetings), expected);
    EXPECT_EQ(read.coverage, (CalendarReadCoverage{{local->uid(), remote->uid()}, true}));
}
