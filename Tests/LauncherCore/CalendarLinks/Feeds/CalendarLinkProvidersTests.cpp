#include "LauncherCore/CalendarLinks/Feeds/CompositeCalendarProvider.h"
#include "LauncherCore/CalendarLinks/Feeds/ICSCalendarService.h"
#include "LauncherCore/Repository/FakeCalendarProvider.h"
#include "SettingsCore/Record/CalendarLink.h"

#include "FeedStoreTestSupport.h"

#include <QMutex>

#include <functional>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Route = test::FeedTestServer::Route;

const Uuid teamID = *Uuid::parse(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid otherID = *Uuid::parse(u"0F0F0F0F-1111-4222-8333-444444444444");

class CalendarLinkProvidersTest : public test::FeedStoreTest {
protected:
    CalendarLinkProvidersTest()
    {
        system->meetings = {Meeting(Meeting::Fields{.id = u"system-1"_s,
                                                    .title = u"From the system"_s,
                                                    .startDate = test::storeNow.addSecs(1800),
                                                    .endDate = test::storeNow.addSecs(3600),
                                                    .calendarIdentifier = u"calendar-1"_s})};
    }

    void setLinks(QList<CalendarLink> links)
    {
        QMutexLocker lock(&linksMutex);
        enabled = std::move(links);
    }

    QList<Meeting> fetch(const std::shared_ptr<CalendarProviding>& provider, qint64 daysAhead = 2, qint64 daysBack = 0,
                         QSet<QString> allowed = {})
    {
        return wait(provider->fetchMeetings(daysAhead, daysBack, true, true, true, std::move(allowed))).meetings;
    }

    CalendarReadCoverage coverage(const std::shared_ptr<CalendarProviding>& provider)
    {
        return wait(provider->fetchMeetings(2, 0, true, true, true, {})).coverage;
    }

    static QStringList ids(const QList<Meeting>& meetings)
    {
        QStringList out;
        for (const Meeting& meeting : meetings)
            out.append(meeting.id().startsWith(u"ics:"_s) ? meeting.calendarIdentifier() : meeting.id());
        return out;
    }

    QMutex linksMutex;
    QList<CalendarLink> enabled;
    std::shared_ptr<test::FakeCalendarProvider> system = std::make_shared<test::FakeCalendarProvider>();
    std::shared_ptr<ICSCalendarService> links = std::make_shared<ICSCalendarService>(
        store,
        [this] {
            QMutexLocker lock(&linksMutex);
            return enabled;
        },
        [] { return test::berlin; }, [] { return test::storeNow; });
    std::shared_ptr<CalendarProviding> composite = std::make_shared<CompositeCalendarProvider>(system, links);
};

TEST_F(CalendarLinkProvidersTest, WithoutLinksTheCompositeIsTheSystemProvider)
{
    EXPECT_TRUE(links->availableCalendars().isEmpty());
    EXPECT_TRUE(links->calendarsBySource().isEmpty());
    EXPECT_TRUE(composite->availableCalendars().isEmpty());
    EXPECT_TRUE(composite->calendarsBySource().isEmpty());
    EXPECT_EQ(ids(fetch(composite)), QStringList{u"system-1"_s});
    EXPECT_TRUE(fetch(links).isEmpty());
}

TEST_F(CalendarLinkProvidersTest, ALinkShowsItsMeetingsOnceReadyAfterTheSystemOnesAndGoesWhenDisabled)
{
    saveAddress(teamID, u"/team.ics"_s);
    server.setRoute(u"/team.ics"_s, Route(200, test::feedBody(3)));
    const CalendarLink team{teamID, u"Team"_s, std::nullopt};
    setLinks({team});
    const QList<CalendarDescriptor> calendars{{team.calendarID(), u"Team"_s, u"Calendar links"_s, u"#8E8E93"_s}};
    EXPECT_EQ(composite->availableCalendars(), calendars);
    EXPECT_EQ(composite->calendarsBySource(), (QList<CalendarSourceDescriptor>{{u"Calendar links"_s, calendars}}));

    // Nothing is ready yet, and the fetch does not wait.
    EXPECT_EQ(ids(fetch(composite)), QStringList{u"system-1"_s});
    ASSERT_TRUE(refresh(teamID));
    EXPECT_TRUE(ready->contains(teamID));
    const QList<Meeting> both = fetch(composite, 2, 0, {u"calendar-1"_s});
    EXPECT_EQ(ids(both), (QStringList{u"system-1"_s, team.calendarID(), team.calendarID(), team.calendarID()}))
        << "links are never limited by the allowed calendars";
    EXPECT_EQ(both[1].title(), u"Meeting 0"_s);

    // Allowed calendars limit a fetch of the link provider itself.
    EXPECT_TRUE(fetch(links, 2, 0, {u"calendar-1"_s}).isEmpty());
    // A window that ends before it starts asks nothing.
    EXPECT_TRUE(fetch(links, -3, 0).isEmpty());

    setLinks({});
    EXPECT_EQ(ids(fetch(composite)), QStringList{u"system-1"_s});
}

// A link whose meetings are not ready (not downloaded yet, or its download failed) has not been
// read: its meetings are missing from the fetch without having gone.
TEST_F(CalendarLinkProvidersTest, ALinkCountsAsReadOnlyOnceItsMeetingsAreReady)
{
    saveAddress(teamID, u"/team.ics"_s);
    saveAddress(otherID, u"/other.ics"_s);
    server.setRoute(u"/team.ics"_s, Route(200, test::feedBody(1)));
    server.setRoute(u"/other.ics"_s, Route(500, QByteArray()));
    const CalendarLink team{teamID, u"Team"_s, std::nullopt};
    const CalendarLink other{otherID, u"Other"_s, std::nullopt};
    setLinks({team, other});
    system->coverage = {{u"calendar-1"_s}, true};

    EXPECT_EQ(coverage(links), CalendarReadCoverage::nothing());
    EXPECT_EQ(coverage(composite), (CalendarReadCoverage{{u"calendar-1"_s}, false}));
    ASSERT_TRUE(refresh(teamID));
    EXPECT_FALSE(refresh(otherID));
    EXPECT_EQ(coverage(composite), (CalendarReadCoverage{{u"calendar-1"_s, team.calendarID()}, false}))
        << "a link whose download failed counted as read";

    setLinks({team});
    EXPECT_EQ(coverage(composite), (CalendarReadCoverage{{u"calendar-1"_s, team.calendarID()}, true}));
    // The store not reached: nothing of it was read.
    system->coverage = CalendarReadCoverage::nothing();
    EXPECT_EQ(coverage(composite), (CalendarReadCoverage{{team.calendarID()}, false}));
}

// What the providers have in hand, without waiting on any source: the links' ready meetings (a
// link fetch never waits on a download), after the system part's, whose "cannot tell" is the
// composite's, since a list without the system meetings would look as if they had gone.
TEST_F(CalendarLinkProvidersTest, TheMeetingsInHandAreTheSystemOnesThenTheLinksReadyOnes)
{
    saveAddress(teamID, u"/team.ics"_s);
    server.setRoute(u"/team.ics"_s, Route(200, test::feedBody(2)));
    const CalendarLink team{teamID, u"Team"_s, std::nullopt};
    setLinks({team});
    const auto inHand = [this](const std::shared_ptr<CalendarProviding>& provider, QSet<QString> allowed) {
        return wait(provider->meetingsInHand(2, 0, true, true, true, std::move(allowed)));
    };
    Meeting::Fields held = system->meetings.first().fields();
    held.id = u"system-held"_s;
    system->inHand = QList{Meeting(held)};

    // Nothing of the link downloaded yet: the links can tell they hold nothing.
    EXPECT_EQ(inHand(links, {}), std::optional(QList<Meeting>()));
    EXPECT_EQ(ids(inHand(composite, {}).value_or(QList<Meeting>())), QStringList{u"system-held"_s});
    ASSERT_TRUE(refresh(teamID));
    const std::optional<QList<Meeting>> linked = inHand(links, {});
    EXPECT_EQ(linked, std::optional(fetch(links)));
    EXPECT_EQ(ids(linked.value_or(QList<Meeting>())), (QStringList{team.calendarID(), team.calendarID()}));
    EXPECT_EQ(inHand(links, {u"calendar-1"_s}), std::optional(QList<Meeting>()))
        << "the link provider's meetings in hand ignored the allowed calendars";
    const std::optional<QList<Meeting>> both = inHand(composite, {u"calendar-1"_s});
    ASSERT_TRUE(both);
    EXPECT_EQ(ids(*both), (QStringList{u"system-held"_s, team.calendarID(), team.calendarID()}))
        << "links are never limited by the allowed calendars";
    ASSERT_FALSE(system->inHandAsks.isEmpty());
    EXPECT_EQ(system->inHandAsks.last(),
              (test::FakeCalendarProvider::Fetch{2, 0, true, true, true, {u"calendar-1"_s}}));
    EXPECT_TRUE(system->fetches.isEmpty()) << "the system part was read for its meetings in hand";

    system->inHand = std::nullopt;
    EXPECT_EQ(inHand(composite, {}), std::nullopt);
}

// While the system calendars are slow to answer, the meetings in hand are shown with the links'
// meetings as they stand then; the fetch that completes afterwards must not bring back what the
// links gave before, whatever happened to them while the fetch waited.
TEST_F(CalendarLinkProvidersTest, AFetchNeverGivesOlderLinkMeetingsThanTheMeetingsInHandWhileItWaited)
{
    saveAddress(teamID, u"/team.ics"_s);
    saveAddress(otherID, u"/other.ics"_s);
    server.setRoute(u"/other.ics"_s, Route(200, test::feedBody(1, u"Other"_s)));
    ASSERT_TRUE(refresh(otherID));
    const CalendarLink team{teamID, u"Team"_s, std::nullopt};
    const CalendarLink other{otherID, u"Other"_s, std::nullopt};
    const QString teamMeeting = team.calendarID() + u" Meeting "_s;
    const QString moved = team.calendarID() + u" Moved "_s;
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        QStringList linkMeetings;
    } cases[] = {
        {"a link downloaded anew",
         [&] {
             server.setRoute(u"/team.ics"_s, Route(200, test::feedBody(4, u"Moved"_s)));
             EXPECT_TRUE(refresh(teamID));
         },
         {moved + u'0', moved + u'1', moved + u'2', moved + u'3'}},
        {"a link turned off", [&] { setLinks({}); }, {}},
        {"a link added",
         [&] {
             setLinks({team, other});
         },
         {teamMeeting + u'0', teamMeeting + u'1', other.calendarID() + u" Other 0"_s}},
    };
    const auto described = [](const QList<Meeting>& meetings) {
        QStringList out;
        for (const Meeting& meeting : meetings)
            out.append(ids({meeting}).constFirst() + u' ' + meeting.title());
        return out;
    };
    system->holdFetches = true;
    system->inHand = system->meetings;
    const QStringList systemMeetings = described(system->meetings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setLinks({team});
        server.setRoute(u"/team.ics"_s, Route(200, test::feedBody(2)));
        refresh(teamID);
        ASSERT_EQ(described(fetch(links)), (QStringList{teamMeeting + u'0', teamMeeting + u'1'}));

        QCoro::Task<CalendarFetchResult> fetching = composite->fetchMeetings(2, 0, true, true, true, {});
        // Whatever the fetch asked the store as it started has been answered by now: calls to the
        // store run in the order they were made.
        status(teamID);
        c.meanwhile();
        const std::optional<QList<Meeting>> shown = wait(composite->meetingsInHand(2, 0, true, true, true, {}));
        ASSERT_TRUE(shown);
        ASSERT_EQ(described(*shown), systemMeetings + c.linkMeetings);

        system->release(system->fetches.size() - 1, system->meetings);
        const CalendarFetchResult fetched = wait(std::move(fetching));
        EXPECT_EQ(described(fetched.meetings), described(*shown));
    }
}

} // namespace
} // namespace vantory
