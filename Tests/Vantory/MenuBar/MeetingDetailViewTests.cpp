/*
 * Tests the card that shows a single meeting: its date and time line, the parts that appear or
 * stay away depending on what the meeting carries, and what its buttons do. The fixture builds a
 * shown view whose callbacks write to calls and whose calendar button goes to a fake opener, so a
 * test clicks widgets and then reads those two lists. Time texts are checked through a static
 * function without a view. The remaining tests cover the timed copy confirmation, very long notes
 * and rendered pictures.
 */
#include "TimelineFixtures.h"

#include "TestSupport/Screenshots.h"
#include "Vantory/Components/SymbolButton.h"
#include "Vantory/MenuBar/MeetingDetailView.h"
#include "Vantory/Shared/ClampedLabel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace vantory::test;
using Role = MeetingParticipant::Role;
using Status = MeetingParticipant::Status;

// Stands for the present moment in the displays built here, so day 0 reads as "Today" and day -1
// as "Yesterday".
const Instant morning = berlinTime(0, 9, 40);

class FakeCalendarOpener : public CalendarEventOpening {
public:
    // Says yes to every meeting, so a missing calendar button is the view's own decision.
    bool canOpen(const Meeting&) const override { return true; }
    void open(const Meeting& meeting) override { opened << meeting.id(); }
    QStringList opened;
};

// The first zone sets the clock that times are shown in; the Tokyo display in TimeLines changes
// only that one.
MeetingDetailView::Display berlinDetail(bool use24 = true)
{
    return {use24, berlin(), berlin(), morning};
}

// A meeting with everything an invitation can carry.
Meeting richMeeting(int participantCount = 10)
{
    // The title holds markup and an ampersand, so that a label treating it as rich text or as a
    // mnemonic would show something else.
    Meeting::Fields f =
        makeMeeting({u"Quarterly planning <b>FY26</b> & budget review with the leadership team"_s, berlinTime(0, 14),
                     90, u"https://acme.zoom.us/j/123456789?pwd=abc"_s, u"Work"_s, u"#2F7FE0"_s})
            .fields();
    f.location = u"Room 4.12 \"Atlas\", Main building & video"_s;
    f.organizer = MeetingParticipant(u"Dana Scully"_s, u"dana@example.com"_s, Role::organizer, Status::accepted, false);
    const char* names[] = {"Dana Scully",        "Fox Mulder",     "Walter Skinner", nullptr,
                           "Monica Reyes",       "John Doggett",   "Alex Krycek",    "Jeffrey Spender",
                           "Marita Covarrubias", "Melvin Frohike", "Richard Langly", "John Byers"};
    // Takes at most the twelve names listed, however large participantCount is. With the default
    // 10 the last two are left out.
    for (int i = 0; i < participantCount && i < int(std::size(names)); ++i) {
        const Role role = i == 0 ? Role::organizer : Role::attendee;
        const Status status = i == 2 ? Status::declined : i == 4 ? Status::tentative : Status::accepted;
        // The null name at index 3 gives a participant with only an address, and index 1 is marked
        // as the user, which the summary shows as "(you)".
        f.participants.append(MeetingParticipant(names[i] ? std::optional(QString::fromUtf8(names[i])) : std::nullopt,
                                                 names[i] ? std::nullopt : std::optional(u"guest@example.com"_s), role,
                                                 status, i == 1));
    }
    // Two lines carry links, one with https and one with the zoommtg scheme. ARichMeeting expects
    // both whole lines to be gone from the notes, the label "One tap mobile:" included, while the
    // rest keeps its line breaks.
    f.notes =
        u"Agenda\n1. Numbers <i>so far</i>\n2. Hiring & budget\n\nJoin Zoom Meeting\nhttps://acme.zoom.us/j/123456789\n"
        u"Meeting ID: 123 456 789\nOne tap mobile: zoommtg://zoom.us/join?confno=123\n\nPlease read the memo before."_s;
    return Meeting(f);
}

class MeetingDetailViewTest : public ::testing::Test {
protected:
    // Weekday and month names and the AM/PM form in the expected texts follow the locale, so it is
    // fixed to US English whatever the machine uses.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    std::unique_ptr<MeetingDetailView> makeView(const Meeting& meeting, const PanelStyle& style = lightStyle(),
                                                MeetingDetailView::Display display = berlinDetail())
    {
        // The callbacks capture the fixture, which outlives the views because tests hold them in
        // local variables.
        MeetingDetailView::Actions actions{[this](const Meeting& m) { calls << u"join "_s + m.title(); },
                                           [this](const Meeting& m) { calls << u"hide "_s + m.title(); },
                                           [this] { calls << u"close"_s; }, &opener};
        auto view = std::make_unique<MeetingDetailView>(style, meeting, display, actions);
        // isVisible() is false for children of a window that was not shown, and the participant
        // checks rely on it.
        view->show();
        return view;
    }

    FakeCalendarOpener opener;
    QStringList calls;
};

TEST_F(MeetingDetailViewTest, TimeLines)
{
    const Meeting allDay =
        makeMeeting({u"Holiday"_s, berlinTime(0, 0), 24 * 60, {}, u"Holidays"_s, u"#E0442F"_s, true});
    const Meeting timed = makeMeeting({u"Review"_s, berlinTime(0, 9), 60});
    // Starts on day 2 at 23:30 and runs 45 minutes, so it ends at 00:15 on the next day; the text
    // names only the starting day.
    const Meeting dayAfter = makeMeeting({u"Later"_s, berlinTime(2, 23, 30), 45});
    const Meeting yesterday = makeMeeting({u"Retro"_s, berlinTime(-1, 16), 45});
    const QTimeZone tokyo("Asia/Tokyo");

    EXPECT_EQ(MeetingDetailView::timeRangeText(allDay, berlinDetail()), u"Today \u00B7 All day"_s);
    EXPECT_EQ(MeetingDetailView::timeRangeText(timed, berlinDetail()), u"Today \u00B7 09:00 \u2013 10:00"_s);
    // Locale data may put a narrow no-break space (U+202F) before AM and PM; it is turned into a
    // plain space so that the comparison works with either.
    EXPECT_EQ(MeetingDetailView::timeRangeText(timed, berlinDetail(false)).replace(QChar(0x202F), u' '),
              u"Today \u00B7 9:00 AM \u2013 10:00 AM"_s);
    EXPECT_EQ(MeetingDetailView::timeRangeText(dayAfter, berlinDetail()), u"Thu, Mar 6 \u00B7 23:30 \u2013 00:15"_s);
    EXPECT_EQ(MeetingDetailView::timeRangeText(yesterday, berlinDetail()), u"Yesterday \u00B7 16:00 \u2013 16:45"_s);
    // Shown in Tokyo: the all-day meeting keeps its Berlin date, the timed one moves to Tokyo's clock.
    const MeetingDetailView::Display inTokyo{true, tokyo, berlin(), morning};
    EXPECT_EQ(MeetingDetailView::timeRangeText(allDay, inTokyo), u"Today \u00B7 All day"_s);
    EXPECT_EQ(MeetingDetailView::timeRangeText(timed, inTokyo), u"Today \u00B7 17:00 \u2013 18:00"_s);
    // Tokyo is eight hours ahead of Berlin on these March dates, so 23:30 on Thursday becomes
    // 07:30 on Friday and the day name moves along.
    EXPECT_EQ(MeetingDetailView::timeRangeText(dayAfter, inTokyo), u"Fri, Mar 7 \u00B7 07:30 \u2013 08:15"_s);
}

TEST_F(MeetingDetailViewTest, ARichMeeting)
{
    auto view = makeView(richMeeting());
    ASSERT_TRUE(view->joinButton());
    EXPECT_FALSE(view->noLinkLabel());
    EXPECT_EQ(view->closeButton()->accessibleName(), u"Close"_s);
    EXPECT_EQ(view->closeButton()->toolTip(), u"Close detail"_s);
    // Plain text: the markup in the title shows as written.
    EXPECT_EQ(view->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view->titleLabel()->fullText().startsWith(u"Quarterly planning <b>FY26</b> & budget"_s));
    EXPECT_EQ(view->timeLabel()->text(), u"Today \u00B7 14:00 \u2013 15:30"_s);
    EXPECT_EQ(view->subtitleLabel()->text(), u"Zoom \u00B7 Work"_s);
    EXPECT_TRUE(view->inviteBox());
    ASSERT_TRUE(view->notesView());
    EXPECT_EQ(view->notesView()->toPlainText(),
              u"Agenda\n1. Numbers <i>so far</i>\n2. Hiring & budget\n\nJoin Zoom Meeting\nMeeting ID: 123 456 789\n\n"
              u"Please read the memo before."_s);
    ASSERT_TRUE(view->calendarButton());
    EXPECT_EQ(view->calendarButton()->toolTip(), u"Open in Calendar"_s);

    // The participants fold out and back.
    QAbstractButton* participants = view->participantsButton();
    ASSERT_TRUE(participants);
    EXPECT_EQ(participants->accessibleName(), u"Show participants"_s);
    EXPECT_FALSE(view->participantSummaryLabel()->isVisible());
    QTest::mouseClick(participants, Qt::LeftButton);
    EXPECT_TRUE(view->isParticipantsExpanded());
    EXPECT_TRUE(view->participantSummaryLabel()->isVisible());
    EXPECT_EQ(participants->accessibleName(), u"Hide participants"_s);
    // Ten participants with eight named in the summary leave two to count.
    EXPECT_TRUE(view->participantSummaryLabel()->fullText().endsWith(u", +2 more"_s));
    EXPECT_TRUE(view->participantSummaryLabel()->fullText().startsWith(
        u"Dana Scully (organizer), Fox Mulder (you), Walter Skinner \u00B7 declined, guest@example.com"_s));
    QTest::mouseClick(participants, Qt::LeftButton);
    EXPECT_FALSE(view->isParticipantsExpanded());

    QTest::mouseClick(view->joinButton(), Qt::LeftButton);
    QTest::mouseClick(view->hideButton(), Qt::LeftButton);
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    QTest::mouseClick(view->calendarButton(), Qt::LeftButton);
    // richMeeting() is built anew for the comparison; title and id have to come out the same on
    // each call.
    const QString title = richMeeting().title();
    EXPECT_EQ(calls, (QStringList{u"join "_s + title, u"hide "_s + title, u"close"_s}));
    EXPECT_EQ(opener.opened, QStringList{richMeeting().id()});
}

TEST_F(MeetingDetailViewTest, WithoutLinkFromAFeedAndWithoutInvitation)
{
    Meeting::Fields f = makeMeeting({u"Focus"_s, berlinTime(0, 11), 60}).fields();
    f.calendarIdentifier = u"ics:6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    // Both lines are nothing but links, the second with an upper-case scheme and a single slash,
    // so filtering leaves no notes to show.
    f.notes = u"https://only.example/link\nMSTEAMS:/l/x"_s;
    auto view = makeView(Meeting(f));
    EXPECT_FALSE(view->joinButton());
    ASSERT_TRUE(view->noLinkLabel());
    EXPECT_EQ(view->noLinkLabel()->text(), u"No join link"_s);
    EXPECT_FALSE(view->copyLinkButton());
    EXPECT_FALSE(view->calendarButton()); // a calendar-link meeting has no event in the calendar application
    EXPECT_TRUE(view->hideButton());
    EXPECT_FALSE(view->inviteBox());
    EXPECT_FALSE(view->notesView()); // every line held a link

    // Organizer alone: no disclosure.
    f.organizer = MeetingParticipant(std::nullopt, std::nullopt, Role::organizer, Status::accepted, false);
    // An organizer with neither name nor address is still enough for the invitation box.
    auto organizerOnly = makeView(Meeting(f));
    EXPECT_TRUE(organizerOnly->inviteBox());
    EXPECT_FALSE(organizerOnly->participantsButton());
}

TEST_F(MeetingDetailViewTest, CopiedShowsForOneAndAHalfSecondsFromTheFirstCopy)
{
    auto view = makeView(richMeeting());
    QPushButton* copy = view->copyLinkButton();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(), u"Copy link"_s);
    QElapsedTimer sinceFirstCopy;
    // Started before the click, so the measured time is never shorter than the age of the
    // confirmation; the lower bound at the end of the test depends on that.
    sinceFirstCopy.start();
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"https://acme.zoom.us/j/123456789?pwd=abc"_s);
    EXPECT_EQ(copy->text(), u"Copied"_s);
    QTest::qWait(1000);
    // A coarse timer may fire up to 5% early and any amount late on a busy machine, but the event
    // loop fires timers in the order they run out: the checks below hold however late it runs, and
    // only an extended confirmation breaks them.
    const qint64 secondCopyAt = sinceFirstCopy.elapsed();
    // Read before the second click, which would set "Copied" afresh if the first confirmation had
    // already run out.
    const bool stillShown = copy->text() == u"Copied"_s;
    QTest::mouseClick(copy, Qt::LeftButton); // does not extend the confirmation
    // Still shown only while even an early timer cannot have fired.
    if (secondCopyAt < 1500 * 95 / 100) {
        EXPECT_TRUE(stillShown);
    }
    if (stillShown) {
        // Started over a second ago, the confirmation runs out within 575 ms of the second copy; one
        // started again by it would run out 1425 ms or more after it. A timer of a second in between:
        QTimer between;
        between.setSingleShot(true);
        between.setTimerType(Qt::PreciseTimer);
        between.start(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !between.isActive(); }, 60'000));
        EXPECT_EQ(copy->text(), u"Copy link"_s) << "the second copy extended the confirmation";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy->text() == u"Copy link"_s; }, 10'000));
    // 1500 * 95 / 100 is 1425 ms, the earliest a coarse timer of 1500 ms may fire.
    EXPECT_GE(sinceFirstCopy.elapsed(), 1500 * 95 / 100);
    EXPECT_FALSE(view->didCopyLink());
}

TEST_F(MeetingDetailViewTest, HugeNotesStayResponsive)
{
    Meeting::Fields f = richMeeting().fields();
    QString notes;
    // Each line has 83 to 86 characters, depending on the digits of its number, which adds up to
    // 858,890 in all, above the 800,000 required below.
    for (int i = 0; i < 10'000; ++i)
        notes += u"Line %1 of a very long invitation text that goes on and on with <tags> & more words\n"_s.arg(i);
    ASSERT_GT(notes.size(), 800'000);
    f.notes = notes;
    auto view = makeView(Meeting(f));
    ASSERT_TRUE(view->notesView());
    // One block per line: the newline after the last line must not leave an empty block 10,001.
    EXPECT_EQ(view->notesView()->document()->blockCount(), 10'000);
    // It scrolls, inside the card's fixed size.
    EXPECT_EQ(view->size(), QSize(380, 520));
    EXPECT_GT(view->notesView()->verticalScrollBar()->maximum(), 0);
}

TEST_F(MeetingDetailViewTest, Screenshots)
{
    for (const auto& [name, style] :
         {std::pair{u"detail-light"_s, lightStyle()}, std::pair{u"detail-dark"_s, darkStyle()}}) {
        auto view = makeView(richMeeting(), style);
        QTest::mouseClick(view->participantsButton(), Qt::LeftButton);
        // Lets the event loop run so that the layout can settle after the unfolding, before
        // anything is rendered.
        QTest::qWait(20);
        for (const qreal scale : {1.0, 2.0})
            EXPECT_FALSE(saveScreenshot(render(view.get(), style, scale), name + u"@%1x"_s.arg(scale)).isEmpty());
    }
    Meeting::Fields bare = makeMeeting({u"Focus time"_s, berlinTime(1, 13), 120}).fields();
    auto plain = makeView(Meeting(bare));
    EXPECT_FALSE(saveScreenshot(render(plain.get(), lightStyle(), 1), u"detail-no-link"_s).isEmpty());
}

} // namespace
} // namespace vantory
