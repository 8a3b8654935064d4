/*
 * Runs the calendar service against a live Evolution Data Server in a private session and checks
 * what it reads, reports and lets go of. The test calendars are created once, on first use, and
 * shared by the tests, while each test gets a store and a service of its own, with the clock fixed
 * on one Tuesday morning. Access has to be granted before a fetch gives anything, so the fixture
 * asks for it first. Most tests then fetch a window of days and compare the meetings as lines of
 * text; others hold the calendar factory still, watch the bus or drop references to see how a stop
 * or a closed calendar behaves. Whatever a test adds has to be removed again or lie outside the
 * window, because other tests compare whole lists.
 */
#include "Platform/Eds/EdsTestSupport.h"

#include "EdsSupport/EdsServiceHold.h"
#include "EdsSupport/EdsTestServices.h"
#include "LauncherCore/Calendars/SystemCalendarEventID.h"
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"
#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/BusMonitor.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/RecordingLogSink.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace vantory;
using vantory::test::EdsTestCalendar;
using Role = MeetingParticipant::Role;
using Status = MeetingParticipant::Status;

namespace {

// The text has to be a valid ISO 8601 instant: the parsed optional is dereferenced without a
// check, which suits the literals used here and nothing read at run time.
Instant at(const char* iso)
{
    return *Iso8601::parse(QString::fromLatin1(iso));
}

// A Tuesday; the window of one day back and three ahead runs from Monday 3 March to the end of
// Friday 7 March, Berlin time.
const CalendarServiceClock fixedClock{[] { return at("2025-03-04T09:30:00Z"); },
                                      [] { return QTimeZone("Europe/Berlin"); }};

// Each event stands for one case of the expected lists below. "Plain" has its link in URL, "Daily"
// in LOCATION and "Team sync" in DESCRIPTION, while "Offsite" and "New York call" have none. The
// cancelled event lies inside the window and "Next week" (10 March) after its end, so neither may
// turn up. The UID "offsite-" ends in a hyphen on purpose: a meeting's identifier puts a hyphen
// between the UID and the start.
const QStringList personalEvents{
    QStringLiteral("BEGIN:VEVENT\nUID:plain-1\nSUMMARY:Plain\nDTSTART:20250304T080000Z\nDTEND:20250304T083000Z\n"
                   "URL:https://zoom.us/j/123456789\nEND:VEVENT"),
    // Every day at 10:00 Berlin time, five times; the third is left out and the fourth moved to 14:00.
    QStringLiteral("BEGIN:VEVENT\nUID:daily-1\nSUMMARY:Daily\nDTSTART;TZID=Europe/Berlin:20250303T100000\n"
                   "DTEND;TZID=Europe/Berlin:20250303T101500\nRRULE:FREQ=DAILY;COUNT=5\n"
                   "EXDATE;TZID=Europe/Berlin:20250305T100000\nLOCATION:https://meet.google.com/abc-defg-hij\n"
                   "END:VEVENT"),
    QStringLiteral("BEGIN:VEVENT\nUID:offsite-\nSUMMARY:Offsite\nDTSTART;VALUE=DATE:20250305\n"
                   "DTEND;VALUE=DATE:20250306\nEND:VEVENT"),
    QStringLiteral("BEGIN:VEVENT\nUID:cancelled-1\nSUMMARY:Called off\nSTATUS:CANCELLED\n"
                   "DTSTART:20250304T150000Z\nDTEND:20250304T160000Z\nURL:https://zoom.us/j/987654321\nEND:VEVENT"),
    QStringLiteral(
        "BEGIN:VEVENT\nUID:team-sync@example.com\nSUMMARY:Team sync\nDTSTART:20250304T120000Z\n"
        "DTEND:20250304T130000Z\nORGANIZER;CN=Ana:mailto:ana@example.com\n"
        "ATTENDEE;CN=Ana;ROLE=CHAIR;PARTSTAT=ACCEPTED:mailto:ana@example.com\n"
        "ATTENDEE;CN=Bo;ROLE=REQ-PARTICIPANT;PARTSTAT=TENTATIVE:mailto:bo@example.com\n"
        "ATTENDEE;ROLE=OPT-PARTICIPANT;PARTSTAT=DECLINED:mailto:cy%40example.com\n"
        "X-MICROSOFT-CDO-BUSYSTATUS:TENTATIVE\n"
        "DESCRIPTION:Join the meeting: https://teams.microsoft.com/l/meetup-join/19%3ameeting_abc%40thread.v2/0\\n"
        "Meeting ID: 123\nEND:VEVENT"),
    // 09:00 in New York is 14:00 UTC.
    QStringLiteral(
        "BEGIN:VEVENT\nUID:new-york-1\nSUMMARY:New York call\nDTSTART;TZID=America/New_York:20250306T090000\n"
        "DTEND;TZID=America/New_York:20250306T093000\nEND:VEVENT"),
    QStringLiteral("BEGIN:VEVENT\nUID:next-week\nSUMMARY:Next week\nDTSTART:20250310T090000Z\n"
                   "DTEND:20250310T100000Z\nEND:VEVENT"),
};

// RECURRENCE-ID names the slot being replaced, not the new time: 6 March 10:00 in Berlin, the
// fourth day of "Daily". The occurrence now starts at 14:00, so it is expected at 13:00 UTC with
// 09:00 UTC as its original date.
const QString movedOccurrence = QStringLiteral(
    "BEGIN:VEVENT\nUID:daily-1\nSUMMARY:Daily (moved)\nRECURRENCE-ID;TZID=Europe/Berlin:20250306T100000\n"
    "DTSTART;TZID=Europe/Berlin:20250306T140000\nDTEND;TZID=Europe/Berlin:20250306T141500\n"
    "LOCATION:https://meet.google.com/abc-defg-hij\nEND:VEVENT");

// The calendars every test reads: the built-in "Personal", a second one, and one whose backend
// does not exist.
struct Calendars {
    // Null when the set-up failed, as the other two may be; SetUp asserts on all three before a
    // test body uses them.
    std::unique_ptr<EdsTestCalendar> personal;
    std::unique_ptr<EdsTestCalendar> work;
    std::unique_ptr<EdsTestCalendar> broken;
};

// Creates the calendars on the first call and hands out the same ones for the rest of the process.
// A failure is recorded with EXPECT, since ASSERT returns without a value and can't stand in a
// lambda that returns the calendars.
const Calendars& calendars()
{
    static const Calendars created = [] {
        Calendars c;
        QString error;
        c.personal = EdsTestCalendar::openPersonal(&error);
        EXPECT_TRUE(c.personal) << error.toStdString();
        // Without "Personal" the other two stay null as well, and the assertion in SetUp then
        // stops each test before it reaches a null pointer.
        if (!c.personal)
            return c;
        EXPECT_TRUE(c.personal->add(personalEvents, &error)) << error.toStdString();
        // The series has to be in the calendar already, since this replaces one occurrence of it.
        EXPECT_TRUE(c.personal->changeOccurrence(movedOccurrence, &error)) << error.toStdString();
        // The lower-case colour is deliberate: the service is expected to give it back as #3584E4.
        c.work =
            EdsTestCalendar::create(QStringLiteral("Work"), QStringLiteral("#3584e4"), QStringLiteral("local"), &error);
        EXPECT_TRUE(c.work) << error.toStdString();
        if (c.work) {
            EXPECT_TRUE(c.work->add({QStringLiteral("BEGIN:VEVENT\nUID:review-1\nSUMMARY:Work review\n"
                                                    "DTSTART:20250305T150000Z\nDTEND:20250305T160000Z\n"
                                                    "URL:https://example.com/room\nEND:VEVENT")},
                                    &error))
                << error.toStdString();
        }
        // The colour is written in another notation here, and is expected back as #FF0000 although
        // the calendar itself can't be opened.
        c.broken = EdsTestCalendar::createUnopenable(QStringLiteral("broken"), QStringLiteral("rgb(255,0,0)"), &error);
        EXPECT_TRUE(c.broken) << error.toStdString();
        return c;
    }();
    return created;
}

// A new store and service for each test mean that no calendar is open, watched or in hand when the
// test body starts. The calendars on the server are shared, though, so an event left inside the
// window of 3 to 7 March would change the lists other tests expect.
class CalendarServiceEdsTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the next line, whose first call creates calendars in the data server
        // of the current session.
        VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
        ASSERT_TRUE(calendars().personal && calendars().work && calendars().broken);
        // The fixture and the service both hold the store. A test that checks whether the service
        // lets go of it has to reset this pointer first.
        store = std::make_shared<EdsEventStore>();
        service = std::make_unique<CalendarService>(store, nullptr, fixedClock);
        // A fetch before this point would come back empty instead of waiting for access, as the
        // first test shows.
        ASSERT_EQ(QCoro::waitFor(service->requestAccessIfNeeded()), CalendarAccess::granted);
    }

    // Reads three days ahead and one back from the fixed clock and drops the coverage. An empty
    // set of allowed calendars sets no limit; a set that names just an unknown calendar gives
    // nothing.
    QList<Meeting> fetch(bool withoutLinks, bool maybe, bool allDay, QSet<QString> allowed = {})
    {
        return QCoro::waitFor(service->fetchMeetings(3, 1, withoutLinks, maybe, allDay, std::move(allowed))).meetings;
    }

    std::shared_ptr<EdsEventStore> store;
    std::unique_ptr<CalendarService> service;
};

// Turns each meeting into one line, in the order given, so that a comparison covers order, times
// and titles at once and a failure prints readable text. The moved "Daily" becomes
// "2025-03-06T13:00:00Z 2025-03-06T13:15:00Z Daily (moved) was 2025-03-06T09:00:00Z". The "was"
// part shows that an occurrence has an original date, not that it moved: untouched days of a
// series have it too, equal to their start.
QStringList summary(const QList<Meeting>& meetings)
{
    QStringList lines;
    for (const Meeting& m : meetings) {
        // All five values go into one call of arg, which replaces the places in a single pass;
        // with chained calls a title containing "%4" would be filled in as well.
        lines.append(QStringLiteral("%1 %2 %3%4%5")
                         .arg(Iso8601::format(m.startDate()), Iso8601::format(m.endDate()), m.title(),
                              m.isAllDay() ? QStringLiteral(" (all day)") : QString(),
                              m.originalOccurrenceDate()
                                  ? QStringLiteral(" was ") + Iso8601::format(*m.originalOccurrenceDate())
                                  : QString()));
    }
    return lines;
}

// Gives the first meeting with exactly this title, or null. The pointer leads into the list passed
// in, so that list has to be a named variable that outlives it. "Daily" finds the occurrence of 3
// March, and not the one titled "Daily (moved)".
const Meeting* find(const QList<Meeting>& meetings, const QString& title)
{
    for (const Meeting& m : meetings) {
        if (m.title() == title)
            return &m;
    }
    return nullptr;
}

} // namespace

TEST_F(CalendarServiceEdsTests, AccessIsGrantedOnceTheRegistryAnswers)
{
    // Neither this store nor its service has been asked for access yet, unlike the fixture's pair.
    auto freshStore = std::make_shared<EdsEventStore>();
    CalendarService fresh(freshStore);
    EXPECT_EQ(fresh.access()->access(), CalendarAccess::notDetermined);
    EXPECT_TRUE(fresh.availableCalendars().isEmpty());
    // With access undecided the fetch has to end by itself with an empty list; if it waited for
    // access, this line would hang.
    EXPECT_TRUE(QCoro::waitFor(fresh.fetchMeetings(3, 1, true, true, true, {})).meetings.isEmpty());
    EXPECT_EQ(QCoro::waitFor(fresh.requestAccessIfNeeded()), CalendarAccess::granted);
    EXPECT_EQ(fresh.access()->access(), CalendarAccess::granted);
    EXPECT_EQ(fresh.authorizationStatus(), CalendarAuthorizationStatus::fullAccess);
}

// At quit the application stops the service while a refresh still waits for the store's read, or
// an access request for the registry: calls that are then never resumed, and a refresh under way
// holds the service too (the meeting repository holds its provider across the wait). The read is
// cut off, the reader thread ends in time, and the store goes at the stop, however long the
// waiting call and the service live. The same when the service just goes.
TEST_F(CalendarServiceEdsTests, TheStoreAndItsReaderGoWithTheServiceWhateverStillWaits)
{
    // Two kinds of waiting call and two ways to end the service make four rounds.
    for (const bool accessRequest : {false, true}) {
        for (const bool stopFirst : {true, false}) {
            SCOPED_TRACE(std::string(accessRequest ? "an access request waits, " : "a refresh waits, ")
                         + (stopFirst ? "the service is stopped, then gone" : "the service is gone"));
            // The first round uses up the fixture's service, so each later one builds a new pair.
            // For an access request the new service is left without access, because a request on
            // one that already has it would not have to wait for the registry.
            if (!service || accessRequest) {
                store = std::make_shared<EdsEventStore>();
                service = std::make_unique<CalendarService>(store, nullptr, fixedClock);
                if (!accessRequest) {
                    ASSERT_EQ(QCoro::waitFor(service->requestAccessIfNeeded()), CalendarAccess::granted);
                }
            }
            // A weak pointer watches the store without keeping it alive. Once the fixture's own
            // reference is dropped on the next line, what still holds the store is the service and
            // whatever it started.
            const std::weak_ptr<EdsEventStore> held = store;
            store.reset();
            test::ScopedLogCapture log;

            // One of the two is filled in each round. They are declared out here because the
            // waiting call has to outlive the service and is awaited at the end of the round.
            std::optional<QCoro::Task<CalendarFetchResult>> refresh;
            std::optional<QCoro::Task<CalendarAccess>> asking;
            // A QCoro task runs at once up to its first wait, so the call is already under way
            // when the service is stopped or destroyed below.
            if (accessRequest)
                asking.emplace(service->requestAccessIfNeeded());
            else
                refresh.emplace(service->fetchMeetings(3, 1, true, true, true, {}));
            // The stop alone has to release the store while the service object still exists; the
            // other rounds leave that to the destructor.
            if (stopFirst) {
                service->stop();
                EXPECT_TRUE(held.expired()) << "the stopped service holds the calendar store";
            }
            service.reset();
            EXPECT_TRUE(held.expired()) << "a call still waiting holds the calendar store";
            EXPECT_FALSE(log.messages().join(u'\n').contains(QStringLiteral("did not end a read in time")))
                << log.messages().join(u'\n').toStdString();
            // The waiting call still ends, with whatever the read gave before it was cut off, or
            // without access.
            if (refresh)
                QCoro::waitFor(*refresh);
            else
                EXPECT_EQ(QCoro::waitFor(*asking), CalendarAccess::restricted);
        }
    }
}

// A calendar factory that answers nothing (held still) and deadlines far off: the read under way
// when the service stops ends because of the stop, not at its deadline. The reader ends within the
// store's patience, so the quit is not held up, and the read gives nothing, whatever the factory
// answers later.
TEST_F(CalendarServiceEdsTests, TheStopEndsTheReadUnderWayWhateverItsDeadline)
{
    const QString factoryName = QStringLiteral("org.gnome.evolution.dataserver.Calendar");
    // Names of the running factories, compared below with the destinations seen on the bus: a
    // caller may address the factory by its well-known name or by the name of its connection.
    const QStringList factories = test::EdsTestServices::running(factoryName, true).keys();
    ASSERT_FALSE(factories.isEmpty()) << "no calendar factory runs";
    test::BusMonitor bus({QStringLiteral("type='method_call'")});
    // The monitor has to be listening before the fetch starts, or the call to the factory could
    // pass unseen and the wait below would run out.
    ASSERT_TRUE(bus.waitUntilWatching(60000));
    // A client that opens a calendar first asks the factory's own object.
    const auto opensACalendar = [&](const QList<test::BusMonitor::Message>& seen) {
        // Method calls to the factory's own object count, at either kind of name. The prefix test
        // accepts whatever follows the base name.
        return std::any_of(seen.cbegin(), seen.cend(), [&](const test::BusMonitor::Message& message) {
            return message.type == QLatin1String("mc")
                   && message.path == QLatin1String("/org/gnome/evolution/dataserver/CalendarFactory")
                   && (message.destination.startsWith(factoryName) || factories.contains(message.destination));
        });
    };

    // No calendar of this store is open yet: its read starts by asking the factory to open one.
    auto slow = std::make_unique<CalendarService>(
        std::make_shared<EdsEventStore>(EdsTimeouts{std::chrono::seconds(20), std::chrono::hours(1)}), nullptr,
        fixedClock);
    // Access comes first, while nothing is held still, so that the read is the one thing that
    // waits later on.
    ASSERT_EQ(QCoro::waitFor(slow->requestAccessIfNeeded()), CalendarAccess::granted);
    // Held before the fetch begins, so the request to open a calendar gets no answer.
    test::EdsServiceHold factory(test::EdsServiceHold::Service::calendarFactory);
    ASSERT_TRUE(factory.isHeld()) << factory.error().toStdString();
    test::ScopedLogCapture log;

    // Kept in a variable because it is awaited only after the service has gone.
    QCoro::Task<CalendarFetchResult> waiting = slow->fetchMeetings(3, 1, true, true, true, {});
    ASSERT_TRUE(bus.waitFor(opensACalendar, 60000)) << "the read never reached the factory:\n"
                                                    << bus.describe().toStdString();
    // The stop comes once the request has been seen on the bus, which proves that a read is under
    // way. A stop before that would test nothing about cutting a read off.
    slow->stop();
    EXPECT_FALSE(log.messages().join(u'\n').contains(QStringLiteral("did not end a read in time")))
        << log.messages().join(u'\n').toStdString();
    slow.reset();
    // Released after the service is destroyed, so a late answer meets a read that was already cut
    // off; the result still has to be empty.
    factory.release();
    EXPECT_EQ(summary(QCoro::waitFor(waiting).meetings), QStringList());
}

// Calendars open and watched, and the calendar factory held still: the stop lets go of the watches
// without waiting on the factory (a view's stop is a call nothing can cancel), and the reader and
// the watches end within the store's patience.
TEST_F(CalendarServiceEdsTests, TheStopLetsGoOfTheWatchesWithoutWaitingOnAFrozenFactory)
{
    // Opens the calendars and starts watching them, which gives the stop below something to let go
    // of. It has to happen before the factory is held.
    ASSERT_FALSE(fetch(true, true, true).isEmpty());
    test::EdsServiceHold factory(test::EdsServiceHold::Service::calendarFactory);
    ASSERT_TRUE(factory.isHeld()) << factory.error().toStdString();
    test::ScopedLogCapture log;
    const std::weak_ptr<EdsEventStore> held = store;
    // Leaves the service as the holder of the store, so the check after the stop shows that the
    // service released it.
    store.reset();
    service->stop();
    EXPECT_TRUE(held.expired());
    // The shorter text "did not end" is looked for here, so that complaints about the watches are
    // caught along with those about the reader.
    const QString lines = log.messages().join(u'\n');
    EXPECT_FALSE(lines.contains(QStringLiteral("did not end"))) << lines.toStdString();
    factory.release();
}

TEST_F(CalendarServiceEdsTests, CalendarsAreTheRegistrysCalendarSources)
{
    const QList<CalendarDescriptor> available = service->availableCalendars();
    // Gives a copy, or nothing when the registry lists no such calendar.
    const auto byId = [&](const QString& id) -> std::optional<CalendarDescriptor> {
        for (const CalendarDescriptor& c : available) {
            if (c.id == id)
                return c;
        }
        return std::nullopt;
    };
    const auto personal = byId(calendars().personal->uid());
    ASSERT_TRUE(personal);
    EXPECT_EQ(personal->title, "Personal");
    EXPECT_EQ(personal->sourceTitle, "On This Computer");
    // The colour of "Personal" isn't set by these tests, so just its form is checked: a hash sign
    // and six upper-case hexadecimal digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#[0-9A-F]{6}$")).match(personal->colorHex).hasMatch())
        << personal->colorHex.toStdString();
    // An empty optional is unequal to any descriptor, so a calendar that isn't listed fails here
    // without being dereferenced.
    EXPECT_EQ(byId(calendars().work->uid()),
              (CalendarDescriptor{calendars().work->uid(), "Work", "On This Computer", "#3584E4"}));
    EXPECT_EQ(byId(calendars().broken->uid()),
              (CalendarDescriptor{calendars().broken->uid(), "broken", "On This Computer", "#FF0000"}));

    // Sources by code points, calendars by title in any case.
    QStringList grouped;
    for (const CalendarSourceDescriptor& source : service->calendarsBySource()) {
        QStringList titles;
        for (const CalendarDescriptor& c : source.calendars)
            titles.append(c.title);
        grouped.append(source.title + QStringLiteral(": ") + titles.join(QStringLiteral(", ")));
    }
    // "broken" before "Personal" shows that case is ignored: by code points the capital P would
    // come first. The comparison is exact, so a calendar left behind by another test would break
    // it.
    EXPECT_EQ(grouped,
              (QStringList{"Contacts: Birthdays & Anniversaries", "On This Computer: broken, Personal, Work"}));
}

TEST_F(CalendarServiceEdsTests, ReadsTheOccurrencesOfTheWindowAndSkipsTheBrokenCalendar)
{
    test::ScopedLogCapture log;
    const QList<Meeting> meetings = fetch(true, true, true);
    // Berlin is one hour ahead of UTC on these days, so "Daily" at 10:00 reads as 09:00Z, and the
    // all-day "Offsite" of 5 March runs from 23:00Z on the 4th to 23:00Z on the 5th. 5 March has
    // no "Daily" because of its EXDATE, and the cancelled event is absent although its time lies
    // in the window.
    EXPECT_EQ(summary(meetings), (QStringList{
                                     "2025-03-03T09:00:00Z 2025-03-03T09:15:00Z Daily was 2025-03-03T09:00:00Z",
                                     "2025-03-04T08:00:00Z 2025-03-04T08:30:00Z Plain",
                                     "2025-03-04T09:00:00Z 2025-03-04T09:15:00Z Daily was 2025-03-04T09:00:00Z",
                                     "2025-03-04T12:00:00Z 2025-03-04T13:00:00Z Team sync",
                                     "2025-03-04T23:00:00Z 2025-03-05T23:00:00Z Offsite (all day)",
                                     "2025-03-05T15:00:00Z 2025-03-05T16:00:00Z Work review",
                                     "2025-03-06T13:00:00Z 2025-03-06T13:15:00Z Daily (moved) was 2025-03-06T09:00:00Z",
                                     "2025-03-06T14:00:00Z 2025-03-06T14:30:00Z New York call",
                                     "2025-03-07T09:00:00Z 2025-03-07T09:15:00Z Daily was 2025-03-07T09:00:00Z",
                                 }));
    // One message has to name the broken calendar and say it was skipped; the two in separate
    // messages would not do.
    bool skipLogged = false;
    for (const QString& message : log.messages())
        skipLogged = skipLogged || (message.contains(calendars().broken->uid()) && message.contains(u"skipped"));
    EXPECT_TRUE(skipLogged) << log.messages().join(u'\n').toStdString();

    // Identifiers read back to the calendar, the UID and the start.
    for (const Meeting& m : meetings) {
        SCOPED_TRACE(m.id().toStdString());
        // A hyphen left at the end would mean that the separator, or the UID's own hyphen, was not
        // told apart from the rest.
        EXPECT_FALSE(MeetingOccurrenceID::eventIdentifier(m.id()).endsWith(u'-'));
        // The expected start goes through the same count of seconds that the identifier carries,
        // so both sides have the same precision.
        EXPECT_EQ(MeetingOccurrenceID::startDate(m.id()),
                  Instant::fromSecondsSince2001(m.startDate().secondsSince2001()));
        const auto parts = SystemCalendarEventID::parse(MeetingOccurrenceID::eventIdentifier(m.id()));
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->calendarIdentifier, m.calendarIdentifier());
        EXPECT_EQ(parts->uid, m.externalUID());
    }
    const Meeting* offsite = find(meetings, "Offsite");
    ASSERT_TRUE(offsite);
    // The hyphen of the UID is escaped as %2D, which leaves the last plain hyphen as the separator
    // before the start. That start is 8828 days and 23 hours after the beginning of 2001, or
    // 762822000 seconds.
    EXPECT_EQ(offsite->id(), calendars().personal->uid() + QStringLiteral("/offsite%2D-")
                                 + QString::number(at("2025-03-04T23:00:00Z").secondsSince2001()));
}

// A calendar skipped by a read is not among those it read: its meetings are missing without having
// gone. Nor is anything read before the registry answered.
TEST_F(CalendarServiceEdsTests, AFetchSaysWhichCalendarsItReadThrough)
{
    const QString personal = calendars().personal->uid();
    const QString work = calendars().work->uid();
    const QString broken = calendars().broken->uid();
    // Takes the service as a parameter because the same question is put to a second one that has
    // no access yet.
    const auto coverage = [&](CalendarService& from, QSet<QString> allowed) {
        return QCoro::waitFor(from.fetchMeetings(3, 1, true, true, true, std::move(allowed))).coverage;
    };
    EXPECT_EQ(coverage(*service, {personal, work}), (CalendarReadCoverage{{personal, work}, true}));
    // The flag turns false because one calendar asked for was not read, while the two that were
    // read are still named. That lets a caller tell a meeting that has gone from one it could not
    // see.
    EXPECT_EQ(coverage(*service, {personal, work, broken}), (CalendarReadCoverage{{personal, work}, false}));
    auto freshStore = std::make_shared<EdsEventStore>();
    CalendarService fresh(freshStore);
    EXPECT_EQ(coverage(fresh, {}), CalendarReadCoverage::nothing());
    // Comes last, since the stopped service reads nothing more, even from a calendar it read
    // before.
    service->stop();
    EXPECT_EQ(coverage(*service, {personal}), CalendarReadCoverage::nothing());
}

TEST_F(CalendarServiceEdsTests, ACalendarThatCannotBeOpenedIsTriedAgainButLoggedOnce)
{
    test::ScopedLogCapture log;
    // The broken calendar must not spoil the other calendars' results on any of the three passes.
    for (int refresh = 0; refresh < 3; ++refresh)
        EXPECT_FALSE(fetch(true, true, true).isEmpty());
    QStringList aboutBroken;
    for (const QString& message : log.messages()) {
        if (message.contains(calendars().broken->uid()))
            aboutBroken.append(message);
    }
    // Three reads, one message. This is an ASSERT because the next check takes the first element,
    // which an empty list does not have.
    ASSERT_EQ(aboutBroken.size(), 1) << aboutBroken.join(u'\n').toStdString();
    EXPECT_TRUE(aboutBroken.first().contains(u"could not be opened and is skipped"));
}

TEST_F(CalendarServiceEdsTests, MapsParticipantsLinksAndCalendars)
{
    const QList<Meeting> meetings = fetch(true, true, true);
    const Meeting* sync = find(meetings, "Team sync");
    ASSERT_TRUE(sync);
    // The link is found in the description, where iCalendar's escaped line break ends it: "Meeting
    // ID" is not part of it, and its percent escapes stay as written.
    EXPECT_EQ(sync->url()->text(), "https://teams.microsoft.com/l/meetup-join/19%3ameeting_abc%40thread.v2/0");
    EXPECT_EQ(sync->platform(), MeetingPlatform::teams);
    // The event has no STATUS line; its busy status is what marks it as tentative.
    EXPECT_TRUE(sync->isMaybe());
    EXPECT_EQ(sync->externalUID(), "team-sync@example.com");
    EXPECT_EQ(sync->calendarIdentifier(), calendars().personal->uid());
    EXPECT_EQ(sync->calendarName(), "Personal");
    EXPECT_FALSE(sync->originalOccurrenceDate());
    // The organizer is listed as an attendee too and counts once.
    EXPECT_EQ(sync->attendeeCount(), 3);
    // The ORGANIZER line has no participation status, hence unknown here, while the same person's
    // ATTENDEE line gives accepted in the list below.
    EXPECT_EQ(sync->organizer(), MeetingParticipant("Ana", "ana@example.com", Role::organizer, Status::unknown, false));
    // The third attendee has no CN, so the name is empty rather than made up from the address, and
    // the %40 in the address is decoded.
    EXPECT_EQ(sync->participants(), (QList<MeetingParticipant>{
                                        {"Ana", "ana@example.com", Role::organizer, Status::accepted, false},
                                        {"Bo", "bo@example.com", Role::attendee, Status::tentative, false},
                                        {std::nullopt, "cy@example.com", Role::optional, Status::declined, false},
                                    }));
    EXPECT_TRUE(sync->notes()->startsWith(u"Join the meeting: https://teams.microsoft.com/"));

    const Meeting* plain = find(meetings, "Plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->platform(), MeetingPlatform::zoom);
    EXPECT_TRUE(plain->participants().isEmpty());
    EXPECT_FALSE(plain->organizer());
    const Meeting* daily = find(meetings, "Daily");
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->platform(), MeetingPlatform::meet);
    EXPECT_EQ(daily->location(), "https://meet.google.com/abc-defg-hij");
    const Meeting* review = find(meetings, "Work review");
    ASSERT_TRUE(review);
    EXPECT_EQ(review->calendarIdentifier(), calendars().work->uid());
    EXPECT_EQ(review->calendarColorHex(), "#3584E4");
}

// With the three flags off, "Team sync" goes as a maybe although it has a link, "New York call"
// goes for want of a link, and "Offsite" is both all-day and without one. "Work review" stays: its
// link belongs to no known meeting platform but still counts.
TEST_F(CalendarServiceEdsTests, FlagsAndAllowedCalendarsLimitTheResult)
{
    // Without maybes, all-day events and events without links.
    EXPECT_EQ(summary(fetch(false, false, false)),
              (QStringList{
                  "2025-03-03T09:00:00Z 2025-03-03T09:15:00Z Daily was 2025-03-03T09:00:00Z",
                  "2025-03-04T08:00:00Z 2025-03-04T08:30:00Z Plain",
                  "2025-03-04T09:00:00Z 2025-03-04T09:15:00Z Daily was 2025-03-04T09:00:00Z",
                  "2025-03-05T15:00:00Z 2025-03-05T16:00:00Z Work review",
                  "2025-03-06T13:00:00Z 2025-03-06T13:15:00Z Daily (moved) was 2025-03-06T09:00:00Z",
                  "2025-03-07T09:00:00Z 2025-03-07T09:15:00Z Daily was 2025-03-07T09:00:00Z",
              }));
    EXPECT_EQ(summary(fetch(true, true, true, {calendars().work->uid()})),
              QStringList{"2025-03-05T15:00:00Z 2025-03-05T16:00:00Z Work review"});
    // An unknown identifier must not be taken for an empty set, which would let all calendars
    // through.
    EXPECT_TRUE(fetch(true, true, true, {QStringLiteral("no-such-calendar")}).isEmpty());
}

TEST_F(CalendarServiceEdsTests, AnOccurrenceMovedIntoTheWindowFromOutsideItIsRead)
{
    QString error;
    // A calendar of its own keeps these series out of the lists the other tests compare.
    auto moved =
        EdsTestCalendar::create(QStringLiteral("Moved"), QStringLiteral("#33d17a"), QStringLiteral("local"), &error);
    ASSERT_TRUE(moved) << error.toStdString();
    ASSERT_TRUE(moved->add(
        {
            // On the 1st of every month; March's is moved into the window, to Tuesday 4 March.
            QStringLiteral("BEGIN:VEVENT\nUID:monthly-1\nSUMMARY:Monthly\nDTSTART;TZID=Europe/Berlin:20250101T090000\n"
                           "DTEND;TZID=Europe/Berlin:20250101T093000\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1\nEND:VEVENT"),
            // Wednesdays; the one in the window is moved out of it.
            QStringLiteral("BEGIN:VEVENT\nUID:weekly-1\nSUMMARY:Weekly\nDTSTART;TZID=Europe/Berlin:20250226T100000\n"
                           "DTEND;TZID=Europe/Berlin:20250226T110000\nRRULE:FREQ=WEEKLY;COUNT=2\nEND:VEVENT"),
            // Ended long ago.
            QStringLiteral("BEGIN:VEVENT\nUID:old-1\nSUMMARY:Old\nDTSTART:20200106T090000Z\nDTEND:20200106T100000Z\n"
                           "RRULE:FREQ=DAILY;COUNT=30\nEND:VEVENT"),
        },
        &error))
        << error.toStdString();
    // 1 March is a Saturday before the window, so the rule alone gives nothing inside it. The
    // replacement on 4 March at 15:00 in Berlin, 14:00 UTC, has to be found through its own time.
    ASSERT_TRUE(moved->changeOccurrence(
        QStringLiteral(
            "BEGIN:VEVENT\nUID:monthly-1\nSUMMARY:Monthly (moved)\nRECURRENCE-ID;TZID=Europe/Berlin:20250301T090000\n"
            "DTSTART;TZID=Europe/Berlin:20250304T150000\nDTEND;TZID=Europe/Berlin:20250304T153000\nEND:VEVENT"),
        &error))
        << error.toStdString();
    // The second and last Wednesday, 5 March, moves to the 20th, past the end even of the longer
    // window read below, while the first, 26 February, lies before its start. The series must
    // therefore give nothing.
    ASSERT_TRUE(moved->changeOccurrence(
        QStringLiteral(
            "BEGIN:VEVENT\nUID:weekly-1\nSUMMARY:Weekly (moved)\nRECURRENCE-ID;TZID=Europe/Berlin:20250305T100000\n"
            "DTSTART;TZID=Europe/Berlin:20250320T100000\nDTEND;TZID=Europe/Berlin:20250320T110000\nEND:VEVENT"),
        &error))
        << error.toStdString();

    // The store learns of a new calendar through the registry's signals.
    QSignalSpy changed(store.get(), &EdsEventStore::storeChanged);
    const auto listsMoved = [&] {
        for (const CalendarDescriptor& c : service->availableCalendars()) {
            if (c.id == moved->uid())
                return true;
        }
        return false;
    };
    // The list is checked before each wait, in case the calendar is there already, and again after
    // each signal, since a signal may be about something else. Twenty seconds without one end the
    // loop.
    while (!listsMoved() && changed.wait(20000)) { }
    ASSERT_TRUE(listsMoved());

    // The defaults: one day back, seven ahead.
    const QList<Meeting> meetings =
        QCoro::waitFor(service->fetchMeetings(7, 1, true, true, true, {moved->uid()})).meetings;
    EXPECT_EQ(summary(meetings),
              QStringList{"2025-03-04T14:00:00Z 2025-03-04T14:30:00Z Monthly (moved) was 2025-03-01T08:00:00Z"});
    // The calendar lives on the shared server, so it is removed for the tests that compare the
    // complete list of calendars.
    EXPECT_TRUE(moved->remove(&error)) << error.toStdString();
}

TEST_F(CalendarServiceEdsTests, ChangesOfCalendarsAndEventsAreReported)
{
    // Reading opens the calendars and starts watching them.
    fetch(true, true, true);
    QSignalSpy changed(store.get(), &EdsEventStore::storeChanged);
    QString error;
    // This event stays in the shared "Work" calendar. Its date in January 2026 is outside the
    // windows read here, so the other tests don't see it.
    ASSERT_TRUE(calendars().work->add({QStringLiteral("BEGIN:VEVENT\nUID:later-1\nSUMMARY:Later\n"
                                                      "DTSTART:20260105T090000Z\nDTEND:20260105T100000Z\nEND:VEVENT")},
                                      &error))
        << error.toStdString();
    EXPECT_TRUE(changed.wait(20000));

    changed.clear();
    auto scratch =
        EdsTestCalendar::create(QStringLiteral("Scratch"), QStringLiteral("#000"), QStringLiteral("local"), &error);
    ASSERT_TRUE(scratch) << error.toStdString();
    const auto listsScratch = [&] {
        for (const CalendarDescriptor& c : service->availableCalendars()) {
            if (c.id == scratch->uid())
                return true;
        }
        return false;
    };
    while (!listsScratch() && changed.wait(20000)) { }
    EXPECT_TRUE(listsScratch());

    // Cleared so that the limit at the end counts the signals of the removal and not those of the
    // creation.
    changed.clear();
    ASSERT_TRUE(scratch->remove(&error)) << error.toStdString();
    while (listsScratch() && changed.wait(20000)) { }
    EXPECT_FALSE(listsScratch());
    // The burst of registry signals for one change comes as few notifications, not one per signal.
    EXPECT_LE(changed.size(), 3);
}

// What the service has in hand is what each calendar gave at its last read, for the calendars and
// flags asked: nothing before a read, and the same meetings after it, whatever the calendar factory
// does meanwhile (it is not asked).
TEST_F(CalendarServiceEdsTests, MeetingsInHandAreWhatEachCalendarLastGave)
{
    const QString personal = calendars().personal->uid();
    const QString work = calendars().work->uid();
    // An empty optional means the service could not tell, which is a failure here; an empty list
    // is a proper answer. The helper goes on with an empty list after recording the failure.
    const auto inHand = [&](bool withoutLinks, QSet<QString> allowed) {
        const std::optional<QList<Meeting>> meetings =
            QCoro::waitFor(service->meetingsInHand(3, 1, withoutLinks, true, true, std::move(allowed)));
        EXPECT_TRUE(meetings) << "the service could not tell what it had in hand";
        return summary(meetings.value_or(QList<Meeting>()));
    };
    EXPECT_EQ(inHand(true, {personal, work}), QStringList());

    const QStringList read = summary(fetch(true, true, true, {personal, work}));
    // Without this, the comparisons that follow could hold between two empty lists.
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(inHand(true, {personal, work}), read);
    const QStringList workRead = summary(fetch(true, true, true, {work}));
    EXPECT_EQ(inHand(true, {work}), workRead);
    // Names both calendars again, which matters after the read of "Work" alone: a calendar that a
    // read leaves out is closed and its meetings are no longer in hand.
    const QStringList readWithLinksOnly = summary(fetch(false, true, true, {personal, work}));
    EXPECT_EQ(inHand(false, {personal, work}), readWithLinksOnly);

    test::EdsServiceHold factory(test::EdsServiceHold::Service::calendarFactory);
    ASSERT_TRUE(factory.isHeld()) << factory.error().toStdString();
    // The last read asked for meetings with links, yet the full list comes back: what is in hand
    // is kept whole, and the flags apply when it is asked for. With the factory held still, the
    // answer can't have come from there.
    EXPECT_EQ(inHand(true, {personal, work}), read);
    factory.release();
}

// A calendar read before that a read no longer names (the user hid it, or the store disabled it) is
// closed as a removed one is: its client, its watch and its thread go, and what it gave is no longer
// in hand. Named again, it is opened and read afresh.
TEST_F(CalendarServiceEdsTests, ACalendarNoLongerReadIsClosed)
{
    const QString personal = calendars().personal->uid();
    const QString work = calendars().work->uid();
    const auto inHand = [&](QSet<QString> allowed) {
        return summary(QCoro::waitFor(service->meetingsInHand(3, 1, true, true, true, std::move(allowed)))
                           .value_or(QList<Meeting>()));
    };
    ASSERT_EQ(QCoro::waitFor(service->fetchMeetings(3, 1, true, true, true, {personal, work})).coverage,
              (CalendarReadCoverage{{personal, work}, true}));
    // Shows that "Work" has meetings in hand now, so the empty answer after the next read means
    // that they were dropped.
    ASSERT_FALSE(inHand({work}).isEmpty());
    // Listening starts after the first read and before the one that leaves "Work" out, so that the
    // Close call it causes can't be missed.
    test::BusMonitor bus({QStringLiteral("type='method_call',member='Close'")});
    ASSERT_TRUE(bus.waitUntilWatching(60000));

    EXPECT_EQ(QCoro::waitFor(service->fetchMeetings(3, 1, true, true, true, {personal})).coverage,
              (CalendarReadCoverage{{personal}, true}));
    // The fetch may return before the Close call has appeared on the bus, hence a wait instead of
    // a single look. Other objects may have a method of that name too, so the interface is
    // compared as well.
    EXPECT_TRUE(bus.waitFor(
        [](const QList<test::BusMonitor::Message>& seen) {
            return std::any_of(seen.cbegin(), seen.cend(), [](const test::BusMonitor::Message& message) {
                return message.type == QLatin1String("mc") && message.member == QLatin1String("Close")
                       && message.interface == QLatin1String("org.gnome.evolution.dataserver.Calendar");
            });
        },
        60000))
        << "the calendar no longer read was not closed\n"
        << bus.describe().toStdString();
    EXPECT_EQ(inHand({work}), QStringList());

    // Kept in a variable because find gives a pointer into its list of meetings.
    const CalendarFetchResult again = QCoro::waitFor(service->fetchMeetings(3, 1, true, true, true, {personal, work}));
    EXPECT_EQ(again.coverage, (CalendarReadCoverage{{personal, work}, true}));
    EXPECT_NE(find(again.meetings, QStringLiteral("Work review")), nullptr);
}
