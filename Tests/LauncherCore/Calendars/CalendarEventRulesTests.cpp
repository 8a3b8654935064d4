/*
 * Checks two text rules for calendar events: reading a participation status, and escaping a UID so
 * that it can be embedded in a longer identifier. Both tests run plain tables, and a failure
 * prints the input text.
 */
#include "LauncherCore/Calendars/CalendarEventRules.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

TEST(CalendarEventRules, Status)
{
    using S = MeetingParticipant::Status;
    struct Case {
        std::optional<QString> partstat;
        S expected;
    };
    // Case is ignored but padding is not trimmed, so " ACCEPTED " is unknown. Missing, empty and
    // unlisted texts give unknown too, never pending.
    const Case cases[] = {
        {u"ACCEPTED"_s, S::accepted},  {u"accepted"_s, S::accepted},    {u"Tentative"_s, S::tentative},
        {u"DECLINED"_s, S::declined},  {u"needs-action"_s, S::pending}, {u"DELEGATED"_s, S::delegated},
        {u" ACCEPTED "_s, S::unknown}, {u"COMPLETED"_s, S::unknown},    {u""_s, S::unknown},
        {std::nullopt, S::unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalendarEventRules::status(c.partstat), c.expected) << c.partstat.value_or(u"(none)"_s).toStdString();
}

TEST(CalendarEventRules, IdSafeUID)
{
    struct Case {
        QString uid;
        QString expected;
    };
    // Percent, # and @ are escaped wherever they stand, a dash only as the last character: "--"
    // keeps its first dash and becomes "-%2D". Escaping the percent sign keeps "a#b" (a%23b) and a
    // literal "a%23b" (a%2523b) from colliding.
    const Case cases[] = {
        // Anything else, ":" and "/" included, stays as it is.
        {u"040000008200E00074C5B7101A82E008"_s, u"040000008200E00074C5B7101A82E008"_s},
        {u"a:b/c-d e"_s, u"a:b/c-d e"_s},
        {u"ünï"_s, u"ünï"_s},
        {u"a%b"_s, u"a%25b"_s},
        {u"a#b"_s, u"a%23b"_s},
        {u"a@b"_s, u"a%40b"_s},
        {u"ends-"_s, u"ends%2D"_s},
        {u"--"_s, u"-%2D"_s},
        {u"-"_s, u"%2D"_s},
        // An escape already in the UID stays distinct from the character it stands for.
        {u"a%23b"_s, u"a%2523b"_s},
        {u"%#@-"_s, u"%25%23%40%2D"_s},
        {u"x#1@host"_s, u"x%231%40host"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalendarEventRules::idSafeUID(c.uid), c.expected) << c.uid.toStdString();
}

} // namespace
} // namespace vantory
