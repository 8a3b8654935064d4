/*
 * Checks when a meeting that is absent from a fresh read may be taken as gone. MeetingCalendarID
 * reads the calendar out of a meeting identifier, and CalendarReadCoverage then tells whether that
 * calendar was read. The helpers build identifiers through the same functions for store events and
 * for link events, so a change of format on either side shows up here. The last test covers
 * merging the coverage of two sources.
 */
#include "LauncherCore/Calendars/CalendarReadCoverage.h"

#include "LauncherCore/CalendarLinks/Mapping/ICSMeetingMapper.h"
#include "LauncherCore/Calendars/MeetingCalendarID.h"
#include "LauncherCore/Calendars/SystemCalendarEventID.h"
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"
#include "SettingsCore/Record/CalendarLink.h"
#include "SharedCore/Iso8601.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// The link helper below reads both constants, and the two are initialised in the order written
// here.
const Instant start = *Iso8601::parse(u"2025-03-04T09:00:00Z");
const QString linkCalendar = CalendarLink::calendarID(*Uuid::parse(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));

QString systemMeetingID(const QString& calendar, const QString& uid)
{
    return MeetingOccurrenceID::make(SystemCalendarEventID::make(calendar, uid), start);
}

// A nonzero ordinal or an original start lets a test build identifiers for events beyond the plain
// first one, to show that the calendar is still found in them.
QString linkMeetingID(const QString& uid, int ordinal = 0, std::optional<Instant> originalStart = std::nullopt)
{
    ICSOccurrence occurrence;
    occurrence.event.uid = uid;
    occurrence.event.masterOrdinal = ordinal;
    occurrence.start = start;
    occurrence.end = start.addSecs(1800);
    occurrence.originalStart = originalStart;
    return ICSMeetingMapper::occurrenceID(occurrence, linkCalendar);
}

// The calendar is read back from identifiers made as the two sources make them, also from UIDs
// that carry the separators themselves, and from a notification identifier's tail.
TEST(MeetingCalendarIDTests, ReadsTheCalendarBackFromEitherSourcesIdentifiers)
{
    // The calendar is what precedes the first slash, so slashes, colons and dashes inside the UID
    // do no harm. An added tail such as "-5-60" changes nothing either. Without a slash, or with
    // nothing on one side of it, there is no calendar.
    const struct {
        QString id;
        std::optional<QString> calendar;
    } cases[] = {
        {systemMeetingID(u"work"_s, u"standup"_s), u"work"_s},
        {systemMeetingID(u"1f0c2e7a9b"_s, u"a/b:c@d#e-"_s), u"1f0c2e7a9b"_s},
        {linkMeetingID(u"weekly"_s), linkCalendar},
        {linkMeetingID(u"x:y/z@w#1-"_s, 2, start.addSecs(-86400)), linkCalendar},
        {linkMeetingID(u"weekly"_s) + u"-5-60"_s, linkCalendar},
        {systemMeetingID(u"work"_s, u"standup"_s) + u"-5-60"_s, u"work"_s},
        {u"Standup-762771600"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"/uid-1"_s, std::nullopt},
        {u"work/"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(MeetingCalendarID::of(c.id), c.calendar);
    }
}

TEST(CalendarReadCoverageTests, AMissingMeetingHasGoneOnlyWhereItsCalendarWasRead)
{
    const QString storeMeeting = systemMeetingID(u"work"_s, u"standup"_s);
    const QString otherStoreMeeting = systemMeetingID(u"family"_s, u"dinner"_s);
    const QString linkMeeting = linkMeetingID(u"weekly"_s);
    const QString unknown = u"Standup-762771600"_s;
    // Coverage pairs the calendars read with a flag for a complete read. A meeting whose calendar
    // can be told is gone only if that calendar was read; "Standup-762771600" names no calendar,
    // so it is gone only under a complete read.
    const struct {
        const char* name;
        CalendarReadCoverage coverage;
        QStringList gone;
    } cases[] = {
        {"nothing read: a store not reached yet", CalendarReadCoverage::nothing(), {}},
        {"a link read, the store not yet", {{linkCalendar}, false}, {linkMeeting}},
        {"the store read, a link not downloaded yet",
         {{u"work"_s, u"family"_s}, false},
         {storeMeeting, otherStoreMeeting}},
        {"one calendar skipped", {{u"family"_s, linkCalendar}, false}, {otherStoreMeeting, linkMeeting}},
        {"everything read",
         {{u"work"_s, u"family"_s, linkCalendar}, true},
         {storeMeeting, otherStoreMeeting, linkMeeting, unknown}},
        {"everything the user keeps read",
         CalendarReadCoverage::everything(),
         {storeMeeting, otherStoreMeeting, linkMeeting, unknown}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList gone;
        // The identifiers are visited in the order the expected lists use, since the lists are
        // compared element by element.
        for (const QString& id : {storeMeeting, otherStoreMeeting, linkMeeting, unknown}) {
            if (c.coverage.showsAbsent(id))
                gone.append(id);
        }
        EXPECT_EQ(gone, c.gone);
    }
}

TEST(CalendarReadCoverageTests, TwoSourcesReadTogetherAreCompleteOnlyWhenBothAre)
{
    const CalendarReadCoverage store{{u"work"_s}, true};
    const CalendarReadCoverage links{{linkCalendar}, false};
    // Merging joins the calendars and keeps the complete flag only if both sides have it.
    EXPECT_EQ(store.combinedWith(links), (CalendarReadCoverage{{u"work"_s, linkCalendar}, false}));
    // everything() is neutral in a merge: the other side comes back unchanged, with its own
    // calendars and flag.
    EXPECT_EQ(store.combinedWith(CalendarReadCoverage::everything()), store);
    // nothing() is not neutral: it adds no calendar but clears the complete flag, so meetings of
    // unknown calendars are kept.
    EXPECT_EQ(CalendarReadCoverage::nothing().combinedWith(store), (CalendarReadCoverage{{u"work"_s}, false}));
}

} // namespace
} // namespace vantory
