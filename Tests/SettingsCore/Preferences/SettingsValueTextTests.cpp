/*
 * Pins the wording of the settings labels that are made from numbers. Each function turns one or
 * two counts into finished text, and a single table compares them all, with zero, one and negative
 * counts among the inputs.
 */
#include "SettingsCore/Preferences/SettingsValueText.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QList>

using namespace vantory;
namespace text = vantory::SettingsValueText;

// The singular is used for exactly 1, so 0 and -1 take the plural: "0 minutes", "-1 days". Several
// labels replace zero with words of their own, such as "Today only" or "At start", and those do
// not extend to negative numbers: a lead time of -2 reads "-2 minutes before".
TEST(SettingsValueTextTests, EveryLabel)
{
    struct Case {
        QString actual;
        const char* expected;
    };
    // stackAfter takes seconds, and zero or less means never. It switches to minutes only for
    // whole ones: 120 gives 2 minutes, while 90 leaves a remainder of 30 and stays in seconds.
    // hiddenMeetingsDisclosure takes meetings, then patterns, and drops a count of zero or less:
    // (3, 0) shows the bare number, (-2, 4) only the patterns, and (1, 2) both with their nouns.
    const QList<Case> cases{
        {text::daysAhead(0), "Today only"},
        {text::daysAhead(1), "1 day"},
        {text::daysAhead(30), "30 days"},
        {text::daysAhead(-1), "-1 days"},
        {text::daysBack(0), "None"},
        {text::daysBack(1), "1 day"},
        {text::daysBack(14), "14 days"},
        {text::characters(0), "0 characters"},
        {text::characters(1), "1 character"},
        {text::characters(12345), "12345 characters"},
        {text::minutes(0), "0 minutes"},
        {text::minutes(1), "1 minute"},
        {text::minutes(2), "2 minutes"},
        {text::leadTime(0), "At start"},
        {text::leadTime(1), "1 minute before"},
        {text::leadTime(10), "10 minutes before"},
        {text::leadTime(-2), "-2 minutes before"},
        {text::minutesAfterStart(0), "0 minutes after start"},
        {text::minutesAfterStart(1), "1 minute after start"},
        {text::stackAfter(-5), "Never"},
        {text::stackAfter(0), "Never"},
        {text::stackAfter(1), "After 1 second"},
        {text::stackAfter(20), "After 20 seconds"},
        {text::stackAfter(60), "After 1 minute"},
        {text::stackAfter(90), "After 90 seconds"},
        {text::stackAfter(120), "After 2 minutes"},
        {text::minimumAttendees(0), "Any number"},
        {text::minimumAttendees(1), "1 attendee"},
        {text::minimumAttendees(2), "2 attendees"},
        {text::minimumAttendees(-1), "-1 attendees"},
        {text::hiddenMeetings(0), "0 meetings hidden from the list"},
        {text::hiddenMeetings(1), "1 meeting hidden from the list"},
        {text::hiddenMeetingsDisclosure(0, 0), "Hidden meetings"},
        {text::hiddenMeetingsDisclosure(-1, -3), "Hidden meetings"},
        {text::hiddenMeetingsDisclosure(3, 0), "Hidden meetings (3)"},
        {text::hiddenMeetingsDisclosure(1, -1), "Hidden meetings (1)"},
        {text::hiddenMeetingsDisclosure(0, 1), "Hidden meetings (1 pattern)"},
        {text::hiddenMeetingsDisclosure(-2, 4), "Hidden meetings (4 patterns)"},
        {text::hiddenMeetingsDisclosure(1, 2), "Hidden meetings (1 meeting, 2 patterns)"},
        {text::hiddenMeetingsDisclosure(5, 1), "Hidden meetings (5 meetings, 1 pattern)"},
        {text::enabledCalendars(2, 5), "2 of 5"},
        {text::enabledCalendars(0, 0), "0 of 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}
