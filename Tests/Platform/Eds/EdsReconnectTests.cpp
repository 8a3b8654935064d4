#include "Platform/Eds/EdsTestSupport.h"

#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"
#include "TestSupport/RecordingLogSink.h"

#include <QSignalSpy>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace vantory;

// Registered on a private session of its own, in a process that has not reached its bus before:
// the first attempt is made while the bus address points at nothing.
TEST(EdsReconnectTests, AStoreThatFailedIsTriedAgainOnTheNextRefresh)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    test::ScopedLogCapture log;
    const QByteArray busAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_FALSE(busAddress.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantory-test-bus");
    auto store = std::make_shared<EdsEventStore>(EdsTimeouts{std::chrono::seconds(10), std::chrono::seconds(30)});
    CalendarService service(store);
    EXPECT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::restricted);
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress);

    // Each refresh reads nothing while the store is missing, and asks it again.
    QSignalSpy changed(store.get(), &EdsEventStore::storeChanged);
    for (int refresh = 0; refresh < 12 && store->connectionState() != EdsEventStore::ConnectionState::connected;
         ++refresh) {
        EXPECT_TRUE(QCoro::waitFor(service.fetchMeetings(3, 1, true, true, true, {})).meetings.isEmpty());
        changed.wait(5000);
    }
    EXPECT_EQ(store->connectionState(), EdsEventStore::ConnectionState::connected);
    EXPECT_EQ(service.access()->refresh(), CalendarAccess::granted);
    EXPECT_FALSE(service.availableCalendars().isEmpty());

    // The failure was logged once, not once per attempt.
    QStringList failures;
    for (const QString& message : log.messages()) {
        if (message.startsWith(u"The calendar store is not"))
            failures.append(message);
    }
    EXPECT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
}
