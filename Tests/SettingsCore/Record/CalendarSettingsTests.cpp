/*
 * Pins down how CalendarSettings records which calendars and linked feeds are on, and how
 * VantorySettings carries dismissed meetings from one link to another. Calendars are stored as the
 * set that is on, where an empty set means no restriction; links are stored the other way round,
 * as the set that is off. A link's colour and off mark sit outside the link list, keyed by
 * CalendarLink::calendarID, so adding, replacing and removing a link must keep three containers in
 * step.
 */
#include "SettingsCore/Record/VantorySettings.h"

#include <gtest/gtest.h>

using namespace vantory;

namespace {

const Uuid idA = *Uuid::parse(u"AAAAAAAA-0000-0000-0000-000000000001");
const Uuid idB = *Uuid::parse(u"BBBBBBBB-0000-0000-0000-000000000002");
const Uuid idC = *Uuid::parse(u"CCCCCCCC-0000-0000-0000-000000000003");

CalendarLink link(const Uuid& id, const QString& name = QStringLiteral("Feed"))
{
    return CalendarLink{id, name, std::nullopt};
}

QSet<QString> set(std::initializer_list<const char*> items)
{
    QSet<QString> out;
    for (const char* item : items)
        out.insert(QString::fromLatin1(item));
    return out;
}

} // namespace

// Switching a calendar off while the selection is empty first has to write out the others: A off
// among A, B and C stores B and C. Switching A back on covers the full list again, and that is
// stored as empty.
TEST(CalendarSelectionTests, EmptySelectionMeansEveryCalendar)
{
    const QSet<QString> all = set({"A", "B", "C"});
    struct Step {
        const char* calendar;
        bool enabled;
        QSet<QString> stored;
    };
    struct Case {
        const char* name;
        QSet<QString> start;
        QSet<QString> all;
        QList<Step> steps;
    };
    // The last case shows that folding back to empty needs an exact match with the known
    // calendars. A, B and Gone cover both known names, yet Gone is not among them, so the set is
    // kept as it is.
    const Case cases[] = {
        {"off then on again", {}, all, {{"A", false, set({"B", "C"})}, {"A", true, {}}}},
        {"only selected switched off", set({"A"}), set({"A", "B"}), {{"A", false, {}}}},
        {"stale name keeps selection", set({"A", "Gone"}), set({"A", "B"}), {{"B", true, set({"A", "B", "Gone"})}}},
    };
    for (const Case& c : cases) {
        CalendarSettings calendars;
        calendars.selectedCalendarIDs = c.start;
        for (const Step& step : c.steps) {
            calendars.setCalendar(QString::fromLatin1(step.calendar), step.enabled, c.all);
            EXPECT_EQ(calendars.selectedCalendarIDs, step.stored) << c.name;
        }
    }

    CalendarSettings calendars;
    EXPECT_TRUE(calendars.isCalendarEnabled(QStringLiteral("A"), all));
    calendars.selectedCalendarIDs = set({"Gone"});
    EXPECT_TRUE(calendars.isCalendarEnabled(QStringLiteral("Gone"), all));
    EXPECT_FALSE(calendars.isCalendarEnabled(QStringLiteral("A"), all));
}

// addLink appends without looking for an equal identifier, so idA ends up in the list twice, while
// the colour map has one value per identifier and keeps the later one. It also clears an older off
// mark, so an added link starts switched on.
TEST(CalendarLinkOperationsTests, AddLink)
{
    CalendarSettings calendars;
    calendars.disabledCalendarLinkIDs.insert(CalendarLink::calendarID(idA));
    calendars.addLink(link(idA), QStringLiteral("#111111"));
    calendars.addLink(link(idA), QStringLiteral("#222222"));
    EXPECT_EQ(calendars.calendarLinks.size(), 2);
    EXPECT_EQ(calendars.calendarColorOverrides,
              (QMap<QString, QString>{{CalendarLink::calendarID(idA), QStringLiteral("#222222")}}));
    EXPECT_TRUE(calendars.disabledCalendarLinkIDs.isEmpty());
}

TEST(CalendarLinkOperationsTests, ReplaceLink)
{
    struct Case {
        const char* name;
        bool oldDisabled;
        Uuid newID;
        bool newDisabled;
    };
    const Case cases[] = {
        {"switched-off link replaced by a new identity", true, idC, true},
        {"switched-on link replaced by a new identity", false, idC, false},
        {"edit keeps the identity", false, idB, false},
        {"edit of a switched-off link", true, idB, true},
    };
    for (const Case& c : cases) {
        CalendarSettings calendars;
        calendars.addLink(link(idA), QStringLiteral("#AAAAAA"));
        calendars.addLink(link(idB), QStringLiteral("#BBBBBB"));
        // This has to follow addLink, which would clear the mark.
        if (c.oldDisabled)
            calendars.setCalendarLink(CalendarLink::calendarID(idB), false);
        calendars.replaceLink(idB, link(c.newID, QStringLiteral("Renamed")), QStringLiteral("#CCCCCC"));

        // Stops on a wrong size because entry 1 is read next. idB was added second, so index 1
        // shows that the replacement kept its place.
        ASSERT_EQ(calendars.calendarLinks.size(), 2) << c.name;
        EXPECT_EQ(calendars.calendarLinks[1], link(c.newID, QStringLiteral("Renamed"))) << c.name;
        EXPECT_EQ(calendars.calendarColorOverrides.value(CalendarLink::calendarID(c.newID)), QStringLiteral("#CCCCCC"))
            << c.name;
        if (c.newID != idB) {
            EXPECT_FALSE(calendars.calendarColorOverrides.contains(CalendarLink::calendarID(idB))) << c.name;
            EXPECT_FALSE(calendars.disabledCalendarLinkIDs.contains(CalendarLink::calendarID(idB))) << c.name;
        }
        EXPECT_EQ(calendars.disabledCalendarLinkIDs.contains(CalendarLink::calendarID(c.newID)), c.newDisabled)
            << c.name;
    }
}

TEST(CalendarLinkOperationsTests, UnknownIdentityChangesNothing)
{
    CalendarSettings calendars;
    calendars.addLink(link(idA), QStringLiteral("#AAAAAA"));
    // A colour and an off mark under an identifier no link has are kept: the call is a no-op.
    calendars.calendarColorOverrides.insert(CalendarLink::calendarID(idC), QStringLiteral("#CCCCCC"));
    calendars.setCalendarLink(CalendarLink::calendarID(idC), false);
    const CalendarSettings before = calendars;
    // idB is not in the list either, so a replacement that fell back to adding would show up as a
    // second link.
    calendars.replaceLink(idC, link(idB), QStringLiteral("#BBBBBB"));
    EXPECT_EQ(calendars, before);
    calendars.removeLink(idC);
    EXPECT_EQ(calendars, before);
}

TEST(CalendarLinkOperationsTests, RemoveLinkRemovesEveryTrace)
{
    CalendarSettings calendars;
    calendars.addLink(link(idA), QStringLiteral("#AAAAAA"));
    calendars.addLink(link(idB), QStringLiteral("#BBBBBB"));
    // The same identifier under another name: a removal that stopped at the first match, or
    // compared whole links, would leave one of the entries behind.
    calendars.addLink(link(idA, QStringLiteral("Again")), QStringLiteral("#ABABAB"));
    calendars.setCalendarLink(CalendarLink::calendarID(idA), false);
    calendars.removeLink(idA);
    EXPECT_EQ(calendars.calendarLinks, QList<CalendarLink>{link(idB)});
    EXPECT_FALSE(calendars.calendarColorOverrides.contains(CalendarLink::calendarID(idA)));
    EXPECT_TRUE(calendars.disabledCalendarLinkIDs.isEmpty());
}

TEST(CalendarLinkOperationsTests, HasEnabledCalendarLinks)
{
    CalendarSettings calendars;
    EXPECT_FALSE(calendars.hasEnabledCalendarLinks());
    calendars.addLink(link(idA), QString());
    EXPECT_TRUE(calendars.hasEnabledCalendarLinks());
    calendars.setCalendarLink(CalendarLink::calendarID(idA), false);
    calendars.setCalendarLink(QStringLiteral("ics:unrelated"), false);
    EXPECT_FALSE(calendars.hasEnabledCalendarLinks());
    // The answer comes from the off marks alone, so it works for an identifier that no link has.
    EXPECT_FALSE(calendars.isCalendarLinkEnabled(QStringLiteral("ics:unrelated")));
    calendars.setCalendarLink(CalendarLink::calendarID(idA), true);
    EXPECT_TRUE(calendars.hasEnabledCalendarLinks());
}

TEST(CalendarLinkOperationsTests, MoveDismissedMeetingsRewritesOnlyTheOldPrefix)
{
    VantorySettings settings;
    const QString oldPrefix = CalendarLink::calendarID(idA) + u':';
    const QString otherLink = CalendarLink::calendarID(idB) + QStringLiteral(":uid-1-700000000");
    // Holds the old prefix in the middle, so a replace anywhere in the text would damage it.
    const QString system = QStringLiteral("source/event-") + oldPrefix + QStringLiteral("x-1");
    settings.dismissedMeetingIDs = {oldPrefix + QStringLiteral("uid%40x#2@5-700000000"), otherLink, system};
    settings.moveDismissedMeetings(idA, idC);
    EXPECT_EQ(
        settings.dismissedMeetingIDs,
        (QSet<QString>{CalendarLink::calendarID(idC) + QStringLiteral(":uid%40x#2@5-700000000"), otherLink, system}));

    const QSet<QString> before = settings.dismissedMeetingIDs;
    // No identifier starts with idA's prefix any more, so a second move finds nothing to rewrite.
    settings.moveDismissedMeetings(idA, idB);
    EXPECT_EQ(settings.dismissedMeetingIDs, before);
}
