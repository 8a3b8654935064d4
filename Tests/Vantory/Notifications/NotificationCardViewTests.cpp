/*
 * Pins what a single reminder card shows and reports at a given distance from the meeting's start.
 * Tests that need a card build it through makeCard, which sets a fake clock, fixes the time
 * settings and hooks the card's callbacks to one list of event words. They then click, run menu
 * handlers, send events or advance the clock, and read back the card's state and that list. The
 * sample meeting starts at `ten`, so the expected texts follow from how far the clock stands from
 * it.
 */
#include "Vantory/Notifications/NotificationCardView.h"

#include "SharedCore/Iso8601.h"
#include "SharedCore/Url.h"
#include "Vantory/Notifications/ReminderCardButton.h"
#include "Vantory/Notifications/ReminderSplitButton.h"
#include "Vantory/Shared/FakeViewClock.h"
#include "Vantory/Shell/ReadableColor.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::FakeViewClock;
using Item = ReminderActionMenu::Item;

const Instant ten = *Iso8601::parse(u"2025-03-04T10:00:00Z");

// Link and platform go together: without a link the platform is unknown as well, and the card
// offers details in place of joining. The id, title and calendar name come back in expected events
// and help texts, so a change here has to be carried over to those.
Meeting meeting(bool withLink = true, QString title = u"Design review"_s)
{
    return Meeting({.id = u"E1-1"_s,
                    .title = std::move(title),
                    .startDate = ten,
                    .endDate = ten.addSecs(1800),
                    .url = withLink ? Url::parse(u"https://zoom.us/j/123"_s) : std::nullopt,
                    .platform = withLink ? MeetingPlatform::zoom : MeetingPlatform::unknown,
                    .calendarName = u"Work"_s,
                    .calendarColorHex = u"#1B7F3B"_s});
}

// Flattens a menu into comparable text. The ✓ marks any item that has a symbol, not just a chosen
// one: the snooze menu marks its default this way, but Show Details and Dismiss have a symbol too.
QStringList titles(const QList<Item>& items)
{
    QStringList out;
    for (const Item& item : items)
        out.append(item.isSeparator() ? u"—"_s : item.title() + (item.symbol() ? u" ✓"_s : QString()));
    return out;
}

class NotificationCardViewTest : public ::testing::Test {
protected:
    std::unique_ptr<NotificationCardView> makeCard(Instant now, NotificationCardView::Input input = {})
    {
        // The clock is set before the card is built because the card takes its time during
        // construction. Several tests read the status of a card they never show.
        clock_.setWallClock(now);
        // An empty meeting id counts as "no kind given" and brings in the sample meeting, so a
        // test with its own meeting must give it an id.
        if (input.kind.meeting().id().isEmpty())
            input.kind = NotificationPanelKind::calendar(meeting());
        // Fixed clock format and zone keep the texts independent of the machine's settings. The
        // start at 10:00 UTC reads as 11:00 in Berlin on this March day.
        input.general.use24HourClock = true;
        input.general.timeZoneMode = TimeZoneMode::manual;
        input.general.manualTimeZoneIdentifier = u"Europe/Berlin"_s;
        // onTap stays empty here, and the stack test brings its own through setActions. The
        // recorded events belong to the fixture, so they carry on when a test replaces its card.
        NotificationCardView::Actions actions{
            .onTap = {},
            .onPrimary = [this] { events_.append(u"primary"_s); },
            .onOpenDetail = [this](const Meeting& m) { events_.append(u"detail:"_s + m.id()); },
            .onSnooze = [this](const Meeting&, qint64 minutes) { events_.append(u"snooze:%1"_s.arg(minutes)); },
            .onClose = [this] { events_.append(u"close"_s); },
        };
        ReminderViewContext context;
        context.clock = &clock_;
        context.appearance = Appearance::standardLight();
        context.animated = false;
        return std::make_unique<NotificationCardView>(std::move(input), std::move(actions), context);
    }

    // The card gets a pointer to this clock. As a fixture member the clock outlives the cards,
    // which are locals of the test bodies.
    FakeViewClock clock_{ten};
    QStringList events_;
};

TEST_F(NotificationCardViewTest, StatusTextsAndColours)
{
    const Appearance light = Appearance::standardLight();
    const QColor secondary = VantoryTheme::standard().text.secondary.resolve(light);
    struct Case {
        qint64 secondsToStart;
        const char* text;
        QColor color;
    };
    // Values on either side of each limit. Time to the start is rounded up, so 61 s reads 2 min
    // and 31 s reads 1 min. From 30 s before to 59 s after it is "Starting now". Time since the
    // start is rounded down, so 60 s and 119 s both read 1 min.
    const Case cases[] = {
        {61, "In 2 min", secondary},
        {31, "In 1 min", secondary},
        {30, "Starting now", ReminderColors::green(light)},
        {-59, "Starting now", ReminderColors::green(light)},
        {-60, "Started 1 min ago", ReminderColors::orange(light)},
        {-119, "Started 1 min ago", ReminderColors::orange(light)},
        {59 * 60, "In 59 min", secondary},
        {60 * 60, "In 1 hr", secondary},
        {90 * 60, "In 1 hr 30 min", secondary},
        {120 * 60, "In 2 hr", secondary},
    };
    for (const Case& c : cases) {
        // The sign flips here: 61 puts the clock at 09:58:59, before the start, and -60 puts it at
        // 10:01:00, after it.
        const auto card = makeCard(ten.addSecs(-c.secondsToStart));
        EXPECT_EQ(card->status().text(), QString::fromUtf8(c.text)) << c.secondsToStart;
        EXPECT_EQ(card->statusColor(), c.color) << c.secondsToStart;
    }
}

// "Starting now" and "Started 1 min ago" keep their green and orange hues and read at 4.5:1 on the
// card in both appearances, whatever shows through its translucent background.
TEST_F(NotificationCardViewTest, StatusColoursReadOnTheCard)
{
    // `dark` and `light` are the reference colours whose hue and saturation the colours in use are
    // held to.
    const struct {
        const char* what;
        QColor (*color)(const Appearance&);
        QColor dark;
        QColor light;
    } colours[] = {
        {"green", &ReminderColors::green, QColor(48, 209, 88), QColor(40, 167, 69)},
        {"orange", &ReminderColors::orange, QColor(255, 159, 10), QColor(230, 126, 0)},
    };
    for (const auto& c : colours) {
        for (const Appearance& appearance : {Appearance::standardLight(), Appearance::standardDark()}) {
            SCOPED_TRACE(std::string(c.what) + (appearance.isDark ? " dark" : " light"));
            const QColor color = c.color(appearance);
            const QColor design = appearance.isDark ? c.dark : c.light;
            // Black and white are the extremes of what can lie behind the translucent card, so the
            // ratio is tested on the darkest and the lightest mix.
            for (const QColor behind : {QColor(Qt::black), QColor(Qt::white)})
                EXPECT_GE(
                    ReadableColor::contrast(color, ReadableColor::over(ReminderColors::material(appearance), behind)),
                    4.5);
            // Hue may drift by 0.01 of the colour circle, about 3.6 degrees. Lightness is not
            // compared, as it is the part that has to move to reach the contrast.
            EXPECT_NEAR(color.hslHueF(), design.hslHueF(), 0.01);
            EXPECT_NEAR(color.hslSaturationF(), design.hslSaturationF(), 0.03);
        }
    }
}

TEST_F(NotificationCardViewTest, SnoozeChoicesShrinkTowardsTheStart)
{
    NotificationCardView::Input input;
    input.settings.snoozeMinutes = 10;
    // 61 s before: 1 and 2 minutes; the preferred 10 is too long, so the default is 1 minute.
    auto card = makeCard(ten.addSecs(-61), input);
    EXPECT_EQ(card->choices(), (QList<qint64>{1, 2}));
    EXPECT_FALSE(card->snoozeButton()->isHidden());
    EXPECT_EQ(titles(card->snoozeMenuItems()), (QStringList{u"1 minute ✓"_s, u"2 minutes"_s}));
    card->snoozeButton()->mainButton()->click();
    EXPECT_EQ(events_, QStringList{u"snooze:1"_s});
    // The last item is the 2-minute one. Its handler passes its own length, not the default that
    // the main button sends.
    card->snoozeMenuItems().constLast().handler()();
    EXPECT_EQ(events_.constLast(), u"snooze:2"_s);

    // A preferred length that is among the choices becomes the default and takes the mark from the
    // 1-minute item.
    input.settings.snoozeMinutes = 2;
    card = makeCard(ten.addSecs(-61), input);
    EXPECT_EQ(titles(card->snoozeMenuItems()), (QStringList{u"1 minute"_s, u"2 minutes ✓"_s}));

    // The choices end at the number of minutes the status shows: 2 at 61 s, 1 at 31 s. At 30 s the
    // status turns to "Starting now", the list is empty and the whole split button is hidden.
    card = makeCard(ten.addSecs(-31), input);
    EXPECT_EQ(card->choices(), QList<qint64>{1});
    card = makeCard(ten.addSecs(-30), input);
    EXPECT_TRUE(card->choices().isEmpty());
    EXPECT_TRUE(card->snoozeButton()->isHidden());
}

TEST_F(NotificationCardViewTest, ASnoozeTooCloseToTheStartOnlyRefreshesTheCard)
{
    auto card = makeCard(ten.addSecs(-40));
    card->show();
    ASSERT_FALSE(card->snoozeButton()->isHidden());
    // 12 seconds later, before the card's own clock looks again: nothing is offered any more.
    clock_.advance(12'000);
    EXPECT_EQ(card->now(), ten.addSecs(-40));
    // The click reads the clock before it acts. With 28 s left no length is on offer, so nothing
    // is reported and the card updates itself instead. The unchanged now() just above shows that
    // the click brought the update, not a timer.
    card->snoozeButton()->mainButton()->click();
    EXPECT_TRUE(events_.isEmpty());
    EXPECT_EQ(card->now(), ten.addSecs(-28));
    EXPECT_TRUE(card->snoozeButton()->isHidden());
    EXPECT_EQ(card->status().text(), u"Starting now"_s);

    // The chevron shows no menu then either.
    card->snoozeButton()->chevronButton()->click();
    EXPECT_FALSE(card->openMenu());
}

TEST_F(NotificationCardViewTest, TheClockIsReadEveryFifteenSeconds)
{
    auto card = makeCard(ten.addSecs(-31));
    card->show();
    EXPECT_EQ(card->status().text(), u"In 1 min"_s);
    // One millisecond short of the tick the card still shows its old text, although just over 16 s
    // remain. The tick then reads 16 s, which is within the 30 s of "Starting now".
    clock_.advance(14'999);
    EXPECT_EQ(card->status().text(), u"In 1 min"_s);
    clock_.advance(1);
    EXPECT_EQ(card->status().text(), u"Starting now"_s);
    card->hide();
    // Hiding the card stops its timer. The empty list of pending delays is the telling check,
    // because 44 s after the start the text would read "Starting now" in any case.
    clock_.advance(60'000);
    EXPECT_EQ(card->status().text(), u"Starting now"_s);
    EXPECT_TRUE(clock_.pendingDelays().isEmpty());
}

TEST_F(NotificationCardViewTest, RedactedTitlesSayMeetingOnceItHasStarted)
{
    NotificationCardView::Input input;
    input.settings.redactTitles = true;
    // Seconds are counted from the start here, so -300 is five minutes before it. The wording
    // changes at 60 s, the same moment at which the status turns to "Started 1 min ago".
    for (const auto& [seconds, expected] :
         {std::pair{-300, "Upcoming meeting"}, {59, "Upcoming meeting"}, {60, "Meeting"}, {600, "Meeting"}}) {
        const auto card = makeCard(ten.addSecs(seconds), input);
        EXPECT_EQ(card->title(), QString::fromUtf8(expected)) << seconds;
        EXPECT_EQ(card->titleLines().join(u' '), QString::fromUtf8(expected));
    }
    input.settings.redactTitles = false;
    EXPECT_EQ(makeCard(ten, input)->title(), u"Design review"_s);
}

TEST_F(NotificationCardViewTest, LongTitlesTakeTwoLinesCutAtTheTail)
{
    NotificationCardView::Input input;
    input.kind = NotificationPanelKind::calendar(
        meeting(true, u"Quarterly planning of the platform team with every stakeholder and the leadership group"_s));
    const auto card = makeCard(ten.addSecs(-300), input);
    // The size must hold before the second line is indexed below.
    ASSERT_EQ(card->titleLines().size(), 2);
    EXPECT_TRUE(card->titleLines()[1].endsWith(u"…"_s));
}

TEST_F(NotificationCardViewTest, PrimaryButtonJoinsOrShowsDetails)
{
    auto card = makeCard(ten.addSecs(-300));
    EXPECT_EQ(card->primaryButton()->mainButton()->text(), u"Join"_s);
    EXPECT_EQ(card->primaryButton()->mainButton()->toolTip(), u"Join the meeting"_s);
    EXPECT_EQ(card->primaryButton()->look().label, QColor(Qt::white));
    EXPECT_EQ(titles(card->moreMenuItems()), (QStringList{u"Show Details ✓"_s, u"—"_s, u"Dismiss ✓"_s}));
    card->moreMenuItems().constFirst().handler()();
    EXPECT_EQ(events_, QStringList{u"detail:E1-1"_s});
    card->primaryButton()->mainButton()->click();
    EXPECT_EQ(events_.constLast(), u"primary"_s);

    NotificationCardView::Input input;
    input.kind = NotificationPanelKind::calendar(meeting(false));
    card = makeCard(ten.addSecs(-300), input);
    EXPECT_EQ(card->primaryButton()->mainButton()->text(), u"Details"_s);
    EXPECT_EQ(card->primaryButton()->mainButton()->toolTip(), u"Show meeting details"_s);
    const Appearance light = Appearance::standardLight();
    EXPECT_EQ(card->primaryButton()->look().label, VantoryTheme::standard().text.primary.resolve(light));
    EXPECT_EQ(card->primaryButton()->look().fill, VantoryTheme::standard().surface.elevated.resolve(light));
    // Without a link the primary button itself shows the details, so the menu drops that item
    // together with its separator and Dismiss becomes the first item.
    EXPECT_EQ(titles(card->moreMenuItems()), QStringList{u"Dismiss ✓"_s});
    card->moreMenuItems().constFirst().handler()();
    EXPECT_EQ(events_.constLast(), u"close"_s);
}

TEST_F(NotificationCardViewTest, FrontCardOfAFoldedStackSpeaksForTheWholeStack)
{
    NotificationCardView::Input input;
    // hiddenCount leaves out the front card itself: 2 hidden cards and this one make the 3 in the
    // texts.
    input.hiddenCount = 2;
    auto card = makeCard(ten.addSecs(-300), input);
    int taps = 0;
    NotificationCardView::Actions actions;
    actions.onTap = [&] { ++taps; };
    actions.onClose = [this] { events_.append(u"close"_s); };
    // setActions replaces the whole set, so the callbacks not named here are empty from now on.
    // The test stays with taps and dismissing.
    card->setActions(actions);
    EXPECT_EQ(card->dismissText(), u"Dismiss All 3"_s);
    EXPECT_EQ(card->closeButton()->toolTip(), u"Dismiss All 3"_s);
    EXPECT_EQ(card->closeButton()->accessibleName(), u"Dismiss All 3"_s);
    EXPECT_EQ(titles(card->moreMenuItems()).constLast(), u"Dismiss All 3 ✓"_s);
    EXPECT_NE(card->statusLine(), NotificationCardView::StatusLine::plain);

    // At 300 s before the start five snooze lengths are on offer, and each becomes an action of
    // its own. The stack action comes last.
    const QStringList names = card->accessibilityActionNames();
    EXPECT_EQ(names, (QStringList{u"Show Details"_s, u"Dismiss All 3"_s, u"Snooze for 1 minute"_s,
                                  u"Snooze for 2 minutes"_s, u"Snooze for 3 minutes"_s, u"Snooze for 4 minutes"_s,
                                  u"Snooze for 5 minutes"_s, u"Show All 3 Reminders"_s}));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(card.get());
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_EQ(accessible->actionInterface()->actionNames(), names);
    // Actions are looked up by their visible name, so the count in the text has to match the stack
    // for the call to find its target.
    accessible->actionInterface()->doAction(u"Show All 3 Reminders"_s);
    EXPECT_EQ(taps, 1);
    accessible->actionInterface()->doAction(u"Dismiss All 3"_s);
    EXPECT_EQ(events_, QStringList{u"close"_s});

    // A click anywhere on the card outside its buttons is a tap.
    card->show();
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, NotificationCardView::cardRect().topLeft() + QPoint(80, 12));
    EXPECT_EQ(taps, 2);
}

TEST_F(NotificationCardViewTest, StatusLineDropsTheTimeThenTheBadgeThenShrinks)
{
    NotificationCardView::Input input;
    // "Starting now" and a 24-hour time fit beside the buttons.
    auto card = makeCard(ten.addSecs(-10), input);
    EXPECT_EQ(card->statusLine(), NotificationCardView::StatusLine::timeAndCount);
    EXPECT_EQ(card->helpText(QPoint(0, 0)), QString());

    // A long status with a badge: the time goes first, the badge stays while it fits.
    input.hiddenCount = 9;
    // The status here is 23 hours and 59 minutes long, next to a badge for 9 hidden cards. The
    // check says only that the full layout no longer fits, not which shorter one was picked.
    card = makeCard(ten.addSecs(-(23 * 3600 + 59 * 60)), input);
    EXPECT_NE(card->statusLine(), NotificationCardView::StatusLine::timeAndCount);

    // A peeking card shows nothing to read.
    input.isPeeking = true;
    card = makeCard(ten.addSecs(-300), input);
    EXPECT_EQ(card->helpText(NotificationCardView::cardRect().center()), QString());
}

TEST_F(NotificationCardViewTest, CloseButtonShowsUnderThePointerOnly)
{
    auto card = makeCard(ten.addSecs(-300));
    card->show();
    EXPECT_FALSE(card->closeVisible());
    EXPECT_TRUE(card->closeButton()->isHidden());
    EXPECT_TRUE(card->closeButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The enter and leave events are sent by hand, so the result does not depend on where the real
    // pointer is. sendEvent does not take the event over, which lets the same object be sent again
    // further down.
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QApplication::sendEvent(card.get(), &enter);
    EXPECT_TRUE(card->closeVisible());
    EXPECT_FALSE(card->closeButton()->isHidden());
    card->closeButton()->click();
    EXPECT_EQ(events_, QStringList{u"close"_s});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card.get(), &leave);
    EXPECT_FALSE(card->closeVisible());

    NotificationCardView::Input input;
    input.showsCloseWithoutHover = true;
    card = makeCard(ten.addSecs(-300), input);
    EXPECT_TRUE(card->closeVisible());

    // Behind a folded stack's front card: no close button, whatever the pointer does.
    input.isPeeking = true;
    // showsCloseWithoutHover is still true in this input, so the test shows that peeking wins over
    // that setting as well as over the pointer. The card also lets mouse events through.
    card = makeCard(ten.addSecs(-300), input);
    card->show();
    QApplication::sendEvent(card.get(), &enter);
    EXPECT_FALSE(card->closeVisible());
    EXPECT_TRUE(card->closeButton()->isHidden());
    EXPECT_TRUE(card->primaryButton()->isHidden());
    EXPECT_TRUE(card->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(NotificationCardViewTest, HelpTextsOfTheTitleAndTheStatusLine)
{
    const auto card = makeCard(ten.addSecs(-300));
    card->show();
    QString title, calendar, time;
    // Find the texts by walking across the text column.
    for (int y = 10; y < 86; ++y) {
        for (int x = 70; x < 200; x += 2) {
            const QString text = card->helpText(QPoint(x, y));
            if (text == u"Design review"_s)
                title = text;
            else if (text == u"Work"_s)
                calendar = text;
            else if (text == u"11:00"_s)
                time = text;
        }
    }
    EXPECT_EQ(title, u"Design review"_s);
    EXPECT_EQ(calendar, u"Work"_s);
    EXPECT_EQ(time, u"11:00"_s);
}

} // namespace
} // namespace vantory
