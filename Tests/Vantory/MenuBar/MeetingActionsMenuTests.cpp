/*
 * Checks the menu built for a meeting: which entries it offers, in which order, and what each one
 * does when triggered. The first test builds menus for meetings with and without a link and with
 * different calendar openers, and compares their labels as flat lists. The second triggers entries
 * by label and looks at the effects, which land in the recorded callbacks, the fake opener and the
 * application clipboard.
 */
#include "TimelineFixtures.h"

#include "Vantory/Components/MeetingActions.h"
#include "Vantory/Components/MeetingActionsMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace vantory::test;

// canOpen() gives the same answer for each meeting, so where an entry differs between meetings the
// menu itself must have made the choice.
class FakeCalendarOpener : public CalendarEventOpening {
public:
    bool canOpen(const Meeting&) const override { return available; }
    void open(const Meeting& meeting) override { opened << meeting.id(); }

    bool available = true;
    QStringList opened;
};

QStringList texts(const QMenu& menu)
{
    // Separators become "--", so one list comparison covers labels, order and grouping.
    QStringList out;
    for (const QAction* action : menu.actions())
        out << (action->isSeparator() ? u"--"_s : action->text());
    return out;
}

QAction* find(const QMenu& menu, const QString& text)
{
    // Needs the exact label; the first match wins and the result is null if there is none.
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

TEST(MeetingActionsMenu, ItemsFollowTheLinkAndTheCalendar)
{
    FakeCalendarOpener opener;
    // The join, detail and hide callbacks are empty, yet their entries are expected: the labels do
    // not depend on whether a callback is set.
    const MeetingActionsMenu::Actions actions{{}, {}, {}, &opener};
    const Meeting linked = makeMeeting({u"Review"_s, berlinTime(0, 9), 30, u"https://zoom.us/j/1"_s});
    const Meeting unlinked = makeMeeting({u"Lunch"_s, berlinTime(0, 12), 30});
    Meeting::Fields fromFeed = linked.fields();
    // The "ics:" identifier has to remove "Open in Calendar" even though the opener says it can
    // open the meeting.
    fromFeed.calendarIdentifier = u"ics:6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;

    const struct {
        Meeting meeting;
        bool calendarAvailable;
        QStringList expected;
    } cases[] = {
        {linked,
         true,
         {u"Join Meeting"_s, u"Copy Meeting Link"_s, u"--"_s, u"Show Details"_s, u"Open in Calendar"_s, u"--"_s,
          u"Hide Meeting"_s}},
        {unlinked, true, {u"Show Details"_s, u"Open in Calendar"_s, u"--"_s, u"Hide Meeting"_s}},
        {Meeting(fromFeed),
         true,
         {u"Join Meeting"_s, u"Copy Meeting Link"_s, u"--"_s, u"Show Details"_s, u"--"_s, u"Hide Meeting"_s}},
        // No calendar application that can show an event.
        {unlinked, false, {u"Show Details"_s, u"--"_s, u"Hide Meeting"_s}},
    };
    for (const auto& c : cases) {
        opener.available = c.calendarAvailable;
        const std::unique_ptr<QMenu> menu(MeetingActionsMenu::makeMenu(c.meeting, actions));
        EXPECT_EQ(texts(*menu), c.expected) << c.meeting.title().toStdString();
    }
    // No opener at all gives the same menu as one that cannot open the meeting.
    const std::unique_ptr<QMenu> withoutOpener(MeetingActionsMenu::makeMenu(unlinked, {}));
    EXPECT_EQ(texts(*withoutOpener), (QStringList{u"Show Details"_s, u"--"_s, u"Hide Meeting"_s}));
}

TEST(MeetingActionsMenu, CommandsActOnTheMeeting)
{
    FakeCalendarOpener opener;
    QStringList calls;
    const MeetingActionsMenu::Actions actions{[&](const Meeting& m) { calls << u"join "_s + m.title(); },
                                              [&](const Meeting& m) { calls << u"detail "_s + m.title(); },
                                              [&](const Meeting& m) { calls << u"hide "_s + m.title(); }, &opener};
    const Meeting meeting = makeMeeting({u"Q&A"_s, berlinTime(0, 9), 30, u"https://zoom.us/j/1?pwd=a&b=c"_s});
    const std::unique_ptr<QMenu> menu(MeetingActionsMenu::makeMenu(meeting, actions));

    // The clipboard takes ownership of the mime data. Its HTML is there to show up later if
    // copying only added text.
    auto* mime = new QMimeData;
    mime->setHtml(u"<b>old</b>"_s);
    QGuiApplication::clipboard()->setMimeData(mime);
    find(*menu, u"Copy Meeting Link"_s)->trigger();
    // The link alone replaces everything on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"https://zoom.us/j/1?pwd=a&b=c"_s);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());

    find(*menu, u"Join Meeting"_s)->trigger();
    find(*menu, u"Show Details"_s)->trigger();
    find(*menu, u"Hide Meeting"_s)->trigger();
    // This one goes to the opener, so calls holds three entries after four triggers.
    find(*menu, u"Open in Calendar"_s)->trigger();
    EXPECT_EQ(calls, (QStringList{u"join Q&A"_s, u"detail Q&A"_s, u"hide Q&A"_s}));
    EXPECT_EQ(opener.opened, QStringList{meeting.id()});

    // Copying a meeting without a link leaves the clipboard alone.
    MeetingActions::copyLink(makeMeeting({u"No link"_s, berlinTime(0, 9), 30}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"https://zoom.us/j/1?pwd=a&b=c"_s);
}

} // namespace
} // namespace vantory
