/*
 * Checks the menu bar text that StatusItemTitle builds for a meeting, and the accessibility text
 * made from it. A table of cases runs against a meeting fixed at 10:00 to 10:30, varying its
 * title, the two style settings, the current time and the join button flag. Non-empty titles start
 * with a space, which the accessibility text turns into a comma separator.
 */
#include "Vantory/MenuBar/StatusItemTitle.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// Builds the instants and is also passed to text(), so both sides read the hours in the same zone.
const QTimeZone berlin("Europe/Berlin");

Instant at(int hour, int minute)
{
    return Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(hour, minute), berlin));
}

// Always starts at 10:00, so a clock of 9:55 gives "5m" and 9:40 gives "20m".
Meeting meeting(const QString& title)
{
    return Meeting({.id = u"E-1"_s, .title = title, .startDate = at(10, 0), .endDate = at(10, 30)});
}

struct TitleCase {
    const char* name;
    QString meetingTitle;
    MenuBarTitleStyle titleStyle;
    MenuBarTimeStyle timeStyle;
    Instant now;
    bool showsJoinButton;
    QString expected;
};

TEST(StatusItemTitle, NowIsDroppedOnlyFromTheTimePartBesideThePill)
{
    using Title = MenuBarTitleStyle;
    using Time = MenuBarTimeStyle;
    // "Sync now" proves that the word is dropped from the time part, not cut off the finished
    // string. Each line break character becomes one space, so "\r\n" leaves two.
    const QList<TitleCase> cases{
        {"started, pill shown", u"Standup"_s, Title::eventTitle, Time::countdown, at(10, 1), true, u" Standup"_s},
        {"started, no pill", u"Standup"_s, Title::eventTitle, Time::countdown, at(10, 1), false, u" Standup now"_s},
        {"start time says now too", u"Standup"_s, Title::eventTitle, Time::startTime, at(10, 0), true, u" Standup"_s},
        {"not started", u"Standup"_s, Title::eventTitle, Time::countdown, at(9, 55), true, u" Standup 5m"_s},
        {"time part alone", u"Standup"_s, Title::hidden, Time::countdown, at(10, 2), true, u""_s},
        {"title ends in now, time hidden", u"Sync now"_s, Title::eventTitle, Time::hidden, at(10, 2), true,
         u" Sync now"_s},
        {"title ends in now, time shown", u"Sync now"_s, Title::eventTitle, Time::countdown, at(10, 2), true,
         u" Sync now"_s},
        {"title ends in now, before start", u"Sync now"_s, Title::eventTitle, Time::countdown, at(9, 40), true,
         u" Sync now 20m"_s},
        {"generic", u"Standup"_s, Title::generic, Time::countdown, at(10, 1), true, u" Meeting"_s},
        // Line breaks inside a title would make the label, tool tip and menu entry two lines.
        {"line breaks", u"Standup\nDaily\u2028Ops"_s, Title::eventTitle, Time::countdown, at(9, 55), false,
         u" Standup Daily Ops 5m"_s},
        {"line break before now", u"Standup\r\nnow"_s, Title::eventTitle, Time::hidden, at(10, 2), true,
         u" Standup  now"_s},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so no style carries over from the one before.
        VantorySettings settings;
        settings.menuBar.titleStyle = c.titleStyle;
        settings.menuBar.timeStyle = c.timeStyle;
        EXPECT_EQ(StatusItemTitle::text(meeting(c.meetingTitle), settings, c.now, berlin, c.showsJoinButton),
                  c.expected);
    }
    // Without a meeting the text is empty, even with the join button shown.
    EXPECT_EQ(StatusItemTitle::text(std::nullopt, VantorySettings(), at(10, 0), berlin, true), u""_s);
}

TEST(StatusItemTitle, AccessibilityText)
{
    EXPECT_EQ(StatusItemTitle::accessibilityText(u""_s, MenuBarJoinPill::hidden()), u"Vantory"_s);
    EXPECT_EQ(StatusItemTitle::accessibilityText(u" Standup 5m"_s, MenuBarJoinPill::hidden()),
              u"Vantory, Standup 5m"_s);
    // An empty title adds no segment of its own, so no stray comma appears.
    EXPECT_EQ(StatusItemTitle::accessibilityText(u""_s, MenuBarJoinPill::join(u"m"_s)),
              u"Vantory, join current meeting"_s);
    // A joined pill is read out with the same words as one still to join.
    EXPECT_EQ(StatusItemTitle::accessibilityText(u" Standup"_s, MenuBarJoinPill::joined(u"m"_s)),
              u"Vantory, Standup, join current meeting"_s);
}

} // namespace
} // namespace vantory
