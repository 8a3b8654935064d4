#include "Platform/Eds/EdsTestSupport.h"

#include "EdsSupport/EdsTestServices.h"
#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/RecordingLogSink.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <csignal>

using namespace vantory;
using vantory::test::EdsTestCalendar;

namespace {

const QString calendarFactory = QStringLiteral("org.gnome.evolution.dataserver.Calendar");

QStringList titles(const QList<Meeting>& meetings)
{
    QStringList result;
    for (const Meeting& m : meetings)
        result.append(m.title());
    return result;
}

} // namespace

// Registered on a private session of its own: the calendar factory it stops leaves every client
// opened before dead, the test's own included. The bus starts the factory again on demand, as when
// it restarts in a user's session; a read that finds its calendars' backends gone opens them afresh
// and reads them in that same read, so that no reminder of that minute is missed.
TEST(EdsBackendRestartTests, CalendarsWhoseFactoryRestartedAreReadInTheSameRead)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    QString error;
    const auto personal = EdsTestCalendar::openPersonal(&error);
    ASSERT_TRUE(personal) << error.toStdString();
    ASSERT_TRUE(personal->add({QStringLiteral("BEGIN:VEVENT\nUID:standup-1\nSUMMARY:Standup\n"
                                              "DTSTART:20250304T080000Z\nDTEND:20250304T081500Z\nEND:VEVENT")},
                              &error))
        << error.toStdString();
    const auto work =
        EdsTestCalendar::create(QStringLiteral("Work"), QStringLiteral("#3584e4"), QStringLiteral("local"), &error);
    ASSERT_TRUE(work) << error.toStdString();
    ASSERT_TRUE(work->add({QStringLiteral("BEGIN:VEVENT\nUID:review-1\nSUMMARY:Review\n"
                                          "DTSTART:20250305T150000Z\nDTEND:20250305T160000Z\nEND:VEVENT")},
                          &error))
        << error.toStdString();

    auto store = std::make_shared<EdsEventStore>();
    CalendarService service(store, nullptr,
                            {[] { return *Iso8601::parse(QStringLiteral("2025-03-04T09:30:00Z")); },
                             [] { return QTimeZone("Europe/Berlin"); }});
    ASSERT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::granted);
    const QStringList uids{personal->uid(), work->uid()};
    const auto fetch = [&] {
        return titles(
            QCoro::waitFor(service.fetchMeetings(3, 1, true, true, true, {uids.begin(), uids.end()})).meetings);
    };
    const QStringList expected{"Standup", "Review"};
    // The first read opens the calendars.
    ASSERT_EQ(fetch(), expected);

    const struct {
        const char* name;
        int signal;
    } endings[] = {
        {"the factory stopped", SIGTERM},
        {"the factory killed", SIGKILL},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_FALSE(test::EdsTestServices::running(calendarFactory).isEmpty()) << "no calendar factory runs";
        ASSERT_TRUE(test::EdsTestServices::stop(30000, &error, calendarFactory, ending.signal)) << error.toStdString();

        test::ScopedLogCapture log;
        EXPECT_EQ(fetch(), expected);
        const QString lines = log.messages().join(u'\n');
        EXPECT_FALSE(lines.contains(u"skipped")) << lines.toStdString();
        // The read found each client dead, rather than a factory that had kept them.
        for (const QString& uid : uids)
            EXPECT_TRUE(lines.contains(QStringLiteral("Calendar %1 lost its backend").arg(uid))) << lines.toStdString();
    }
}
