#include "Platform/Eds/EdsTestSupport.h"

#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"
#include "TestSupport/RecordingLogSink.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace vantory;

// Registered twice: once without any session bus and once on a bus that has no calendar service,
// as on a machine without Evolution Data Server.
TEST(EdsUnavailableTests, MissingStoreReadsAsRestricted)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    test::ScopedLogCapture log;
    auto store = std::make_shared<EdsEventStore>(EdsTimeouts{std::chrono::seconds(10), std::chrono::seconds(10)});
    CalendarService service(store);
    EXPECT_EQ(service.access()->access(), CalendarAccess::notDetermined);
    EXPECT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::restricted);
    EXPECT_EQ(service.access()->access(), CalendarAccess::restricted);
    EXPECT_EQ(service.authorizationStatus(), CalendarAuthorizationStatus::restricted);
    // Asking again does not try again.
    EXPECT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::restricted);
    EXPECT_TRUE(service.availableCalendars().isEmpty());
    EXPECT_TRUE(service.calendarsBySource().isEmpty());
    const CalendarFetchResult fetched = QCoro::waitFor(service.fetchMeetings(3, 1, true, true, true, {}));
    EXPECT_TRUE(fetched.meetings.isEmpty());
    // No store is no proof that its calendars are empty.
    EXPECT_EQ(fetched.coverage, CalendarReadCoverage::nothing());
    EXPECT_FALSE(log.messages().isEmpty());
}
