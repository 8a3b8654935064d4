/*
 * Gives the store one millisecond for its first attempt, so that the request ends as restricted,
 * and then checks that the store connects by itself: its change signal arrives and access becomes
 * granted without a second request.
 */
#include "Platform/Eds/EdsTestSupport.h"

#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"

#include <QSignalSpy>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace vantory;

// Registered on a fresh session, where starting the registry service takes far longer than the
// time-out given here.
TEST(EdsSlowStartTests, RegistryAnsweringAfterTheTimeOutIsStillTakenUp)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    auto store = std::make_shared<EdsEventStore>(EdsTimeouts{std::chrono::milliseconds(1), std::chrono::seconds(30)});
    CalendarService service(store);
    QSignalSpy changed(store.get(), &EdsEventStore::storeChanged);
    EXPECT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::restricted);
    EXPECT_EQ(store->connectionState(), EdsEventStore::ConnectionState::unavailable);

    // wait() counts only a signal emitted while it runs, so the connection must still be
    // outstanding here.
    ASSERT_TRUE(changed.wait(60000));
    EXPECT_EQ(store->connectionState(), EdsEventStore::ConnectionState::connected);
    EXPECT_EQ(service.access()->refresh(), CalendarAccess::granted);
    EXPECT_FALSE(service.availableCalendars().isEmpty());
}
