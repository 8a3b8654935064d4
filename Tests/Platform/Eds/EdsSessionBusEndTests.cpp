#include "Platform/Eds/EdsTestSupport.h"

#include "EdsSupport/EdsClientBus.h"
#include "EdsSupport/GLibLogCapture.h"
#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/OwnSessionBus.h"
#include "TestSupport/RecordingLogSink.h"

#include <QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace vantory;
using vantory::test::EdsTestCalendar;

// Registered on a private session of its own, in a process that has not reached a bus before: the
// calendar store runs on a bus of the test's own, which the test ends as a session's bus ends. The
// application quits then, and until it has, nothing is opened again on the closed connection (GIO
// would ask it in vain for each new client's signals, and say so as a critical), although every
// calendar's backend went away with the bus.
TEST(EdsSessionBusEndTests, NothingIsOpenedAgainOnceTheSessionBusIsGone)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    test::OwnSessionBus bus(test::OwnSessionBus::Services::calendarStoreAndKeyring);
    ASSERT_FALSE(bus.address().isEmpty()) << "the test's bus did not start";
    const QByteArray sessionAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
    ASSERT_TRUE(test::EdsClientBus::outlivesBus());

    QString error;
    const auto personal = EdsTestCalendar::openPersonal(&error);
    ASSERT_TRUE(personal) << error.toStdString();
    ASSERT_TRUE(personal->add({QStringLiteral("BEGIN:VEVENT\nUID:bus-end-1\nSUMMARY:Standup\n"
                                              "DTSTART:20250304T080000Z\nDTEND:20250304T081500Z\nEND:VEVENT")},
                              &error))
        << error.toStdString();
    auto store = std::make_shared<EdsEventStore>();
    CalendarService service(store, nullptr,
                            {[] { return *Iso8601::parse(QStringLiteral("2025-03-04T09:30:00Z")); },
                             [] { return QTimeZone("Europe/Berlin"); }});
    ASSERT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::granted);
    const auto fetch = [&] {
        QStringList titles;
        for (const Meeting& m :
             QCoro::waitFor(service.fetchMeetings(3, 1, true, true, true, {personal->uid()})).meetings)
            titles.append(m.title());
        return titles;
    };
    ASSERT_EQ(fetch(), QStringList{"Standup"});

    test::GLibLogCapture glib;
    test::ScopedLogCapture log;
    bus.end();
    ASSERT_TRUE(QTest::qWaitFor([] { return test::EdsClientBus::isClosed(); }, 60000));
    // A refresh that comes before the quit.
    EXPECT_EQ(fetch(), QStringList());
    service.stop();

    const QString lines = log.messages().join(u'\n');
    EXPECT_FALSE(lines.contains(u"opened again")) << lines.toStdString();
    QStringList criticals;
    for (const QString& line : glib.lines()) {
        if (!line.startsWith(u"warning"))
            criticals.append(line);
    }
    EXPECT_EQ(criticals, QStringList()) << glib.lines().join(u'\n').toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", sessionAddress);
}
