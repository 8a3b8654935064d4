#include "TimelineFixtures.h"

#include "LauncherCore/Panel/MeetingTimelineIdentity.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/MenuBar/MeetingRow.h"
#include "Vantory/MenuBar/MeetingTimelineView.h"
#include "Vantory/MenuBar/NowDivider.h"
#include "Vantory/MenuBar/SnapToNowButton.h"
#include "Vantory/Shell/ReadableColor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace vantory::test;
using Order = MeetingListOrder;

const Instant morning = berlinTime(0, 9, 40);

class MeetingTimelineViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        MeetingRowActions actions;
        actions.onJoin = [this](const Meeting& m) { joined << m.title(); };
        actions.onShowDetail = [this](const Meeting& m) { detailed << m.title(); };
        view = std::make_unique<MeetingTimelineView>(style, actions);
        view->resize(380, 440);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void show()
    {
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Lets the deferred snap and its animation run to the end, and the Now button's fade with them,
    // however slowly a busy machine runs them.
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isSnapping() && snapButtonSettled(); }, 60'000))
            << "the snap or the Now button's fade never ended";
    }

    // The Now button's fade has ended: a button that went is hidden, one that came is drawn as one
    // that appeared without a fade.
    bool snapButtonSettled() const
    {
        SnapToNowButton* button = view->snapButton();
        if (!button->isPresent())
            return !button->isVisible();
        QWidget hidden;
        SnapToNowButton whole(&style, &hidden);
        whole.resize(button->size());
        whole.setPresent(true, false);
        return button->isVisible() && button->grab().toImage() == whole.grab().toImage();
    }

    QHash<QString, QWidget*> widgets() const
    {
        QHash<QString, QWidget*> all;
        for (const TimelineItem& item : view->items())
            all.insert(item.id(), view->itemWidget(item.id()));
        return all;
    }

    int scrollValue() const { return view->scrollArea()->verticalScrollBar()->value(); }

    // The view's look whenever it settles (the screenshots switch it only after).
    const PanelStyle style = lightStyle();
    std::unique_ptr<MeetingTimelineView> view;
    QStringList joined, detailed;
};

// Many meetings over several days, so the timeline is much taller than the visible area.
QList<Meeting> longList()
{
    QList<Meeting> meetings;
    for (int day = -2; day <= 3; ++day)
        for (int hour = 8; hour <= 17; hour += 1)
            meetings << makeMeeting({u"Meeting %1 %2"_s.arg(day).arg(hour), berlinTime(day, hour), 30,
                                     u"https://zoom.us/j/%1"_s.arg(hour)});
    return meetings;
}

TEST(MeetingTimelineSnap, DirectionThresholds)
{
    const struct {
        std::optional<qreal> anchorMidY;
        qreal height;
        Order order;
        std::optional<SnapDirection> expected;
    } cases[] = {
        {-7, 400, Order::earliestFirst, SnapDirection::up},
        {-6, 400, Order::earliestFirst, std::nullopt},
        {-6.5, 400, Order::upcomingFirst, SnapDirection::up},
        {406, 400, Order::earliestFirst, std::nullopt},
        {406.5, 400, Order::earliestFirst, SnapDirection::down},
        {440, 400, Order::upcomingFirst, std::nullopt},
        {440.5, 400, Order::upcomingFirst, SnapDirection::down},
        {420, 400, Order::upcomingFirst, std::nullopt},
        {200, 400, Order::earliestFirst, std::nullopt},
        // Before the first layout, and without an anchored row: never.
        {-100, 0, Order::earliestFirst, std::nullopt},
        {900, -1, Order::upcomingFirst, std::nullopt},
        {std::nullopt, 400, Order::earliestFirst, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingTimelineView::snapDirection(c.anchorMidY, c.height, c.order), c.expected)
            << c.anchorMidY.value_or(-999) << " in " << c.height << " order " << int(c.order);
}

TEST_F(MeetingTimelineViewTest, LoadingFaceUntilTheFirstSnapshotThenTheTimelineAtItsAnchor)
{
    view->setState(MeetingListLoadState::notLoaded(), berlinDisplay(), morning);
    show();
    EXPECT_TRUE(view->isLoading());
    EXPECT_TRUE(view->loadingView()->isVisible());
    EXPECT_FALSE(view->scrollArea()->isVisible());
    EXPECT_FALSE(view->snapDirection());
    saveScreenshot(render(view.get(), lightStyle(), 1), u"timeline-loading"_s);

    view->setState(loaded(snapshotOf(longList(), morning, morning)), berlinDisplay(Order::earliestFirst), morning);
    EXPECT_FALSE(view->isLoading());
    EXPECT_TRUE(view->scrollArea()->isVisible());
    EXPECT_FALSE(view->loadingView()->isVisible());
    settle();
    ASSERT_TRUE(view->snapTarget());
    EXPECT_GT(*view->snapTarget(), 0);
    EXPECT_EQ(scrollValue(), *view->snapTarget());
    // The anchor stands at 12 % of the height.
    const qreal h = view->viewportHeight();
    EXPECT_NEAR(*view->snapAnchorTop() - scrollValue(), 0.12 * (h - 1), 1.0);
    EXPECT_FALSE(view->snapDirection());
    EXPECT_FALSE(view->snapButton()->isPresent());
}

TEST_F(MeetingTimelineViewTest, UpcomingFirstPutsTheAnchorAtTheBottomEdge)
{
    show();
    view->setState(loaded(snapshotOf(longList(), morning, morning)), berlinDisplay(Order::upcomingFirst), morning);
    settle();
    const qreal h = view->viewportHeight();
    EXPECT_EQ(scrollValue(), *view->snapTarget());
    EXPECT_NEAR(*view->snapAnchorTop() + 1 - scrollValue(), h, 1.0);
    EXPECT_FALSE(view->snapDirection());

    // Changing the order re-orders and snaps at the other alignment point.
    view->setState(loaded(snapshotOf(longList(), morning, morning)), berlinDisplay(Order::earliestFirst), morning);
    settle();
    EXPECT_NEAR(*view->snapAnchorTop() - scrollValue(), 0.12 * (h - 1), 1.0);
}

TEST_F(MeetingTimelineViewTest, TheNowButtonShowsWhileTheAnchoredRowIsOutOfSightAndSnapsBack)
{
    show();
    view->setState(loaded(snapshotOf(longList(), morning, morning)), berlinDisplay(Order::earliestFirst), morning);
    settle();
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();

    bar->setValue(bar->maximum());
    EXPECT_EQ(view->snapDirection(), SnapDirection::up);
    settle();
    EXPECT_TRUE(view->snapButton()->isPresent());
    EXPECT_TRUE(view->snapButton()->isVisible());
    // At the bottom centre, 12 above the edge.
    const QRect button = view->snapButton()->geometry();
    EXPECT_NEAR(button.center().x(), view->width() / 2.0, 1.0);
    EXPECT_NEAR(button.top() + view->snapButton()->capsuleRect().bottom(), view->height() - 12, 1.0);

    bar->setValue(0);
    EXPECT_EQ(view->snapDirection(), SnapDirection::down);

    QTest::mouseClick(view->snapButton(), Qt::LeftButton, {}, view->snapButton()->capsuleRect().center().toPoint());
    // Not there at once: the scroll is animated.
    EXPECT_NE(bar->value(), *view->snapTarget());
    settle();
    EXPECT_EQ(bar->value(), *view->snapTarget());
    EXPECT_FALSE(view->snapDirection());
    EXPECT_FALSE(view->snapButton()->isVisible());
}

// The rows hovered now, by title.
QStringList hoveredTitles(const MeetingTimelineView& view)
{
    QStringList titles;
    for (const TimelineItem& item : view.items())
        if (const auto* row = qobject_cast<MeetingRow*>(view.itemWidget(item.id())); row && row->isHovered())
            titles << row->model().meeting.title();
    return titles;
}

// Only a moving pointer brings enter and leave events: after the list scrolls or lays out anew
// under a still pointer, the row under it is the one hovered, and no other.
TEST_F(MeetingTimelineViewTest, HoverFollowsThePointerAfterAScrollOrANewLayout)
{
    show();
    const QList<Meeting> meetings = longList();
    view->setState(loaded(snapshotOf(meetings, morning, morning)), berlinDisplay(Order::earliestFirst), morning);
    settle();
    QWidget* viewport = view->scrollArea()->viewport();
    const QPoint spot = viewport->mapToGlobal(QPoint(viewport->width() / 2, viewport->height() / 2));
    const auto rowUnderPointer = [&]() -> QString {
        const auto* row = qobject_cast<const MeetingRow*>(QApplication::widgetAt(spot));
        for (const QWidget* w = QApplication::widgetAt(spot); w && !row; w = w->parentWidget())
            row = qobject_cast<const MeetingRow*>(w);
        return row ? row->model().meeting.title() : QString();
    };
    // The pointer comes to rest on a row: the platform's enter and move reach the list soon after,
    // and the row under it takes the hover from any other.
    QCursor::setPos(spot);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QString under = rowUnderPointer();
            return !under.isEmpty() && hoveredTitles(*view) == QStringList{under};
        },
        60'000));
    const QString first = rowUnderPointer();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_EQ(hoveredTitles(*view), QStringList{first});

    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"scrolled down", [&] { bar->setValue(bar->value() + 300); }},
        {"scrolled up", [&] { bar->setValue(bar->value() - 120); }},
        {"snapped back to now", [&] { view->snapToStartAnchor(false); }},
        {"a new layout: two meetings fewer",
         [&] {
             QList<Meeting> fewer = meetings;
             fewer.remove(20, 2);
             view->setState(loaded(snapshotOf(fewer, morning, morning.addSecs(1))), berlinDisplay(Order::earliestFirst),
                            morning);
             settle();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const QString under = rowUnderPointer();
        EXPECT_EQ(hoveredTitles(*view), under.isEmpty() ? QStringList() : QStringList{under});
    }

    // The pointer gone elsewhere: nothing stays hovered after a scroll.
    QCursor::setPos(view->mapToGlobal(QPoint(-50, -50)));
    bar->setValue(bar->value() + 40);
    EXPECT_EQ(hoveredTitles(*view), QStringList());
}

TEST_F(MeetingTimelineViewTest, TheSameMeetingsKeepTheirWidgets)
{
    show();
    const QList<Meeting> meetings = busyMorning();
    view->setState(loaded(snapshotOf(meetings, morning, morning)), berlinDisplay(), morning);
    const QHash<QString, QWidget*> before = widgets();
    ASSERT_GT(before.size(), 8);

    // A separately built but equal snapshot rebuilds nothing.
    view->setState(loaded(snapshotOf(busyMorning(), morning, morning)), berlinDisplay(), morning);
    EXPECT_EQ(widgets(), before);

    // Hover survives a refresh that brings a new snapshot a minute later.
    auto* review = qobject_cast<MeetingRow*>(view->itemWidget(MeetingTimelineIdentity::occurrenceKey(meetings[3])));
    ASSERT_TRUE(review);
    // The pointer rests on the row: hover follows where the pointer really is.
    view->scrollArea()->ensureWidgetVisible(review);
    QCursor::setPos(review->mapToGlobal(review->rect().center()));
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(review, &enter);
    ASSERT_TRUE(review->isHovered());
    const Instant later = morning.addSecs(60);
    view->setState(loaded(snapshotOf(meetings, later, later)), berlinDisplay(), later);
    EXPECT_EQ(widgets(), before);
    EXPECT_TRUE(review->isHovered());

    // A meeting gone takes only its own row with it.
    QList<Meeting> fewer = meetings;
    const Meeting removed = fewer.takeAt(4);
    const QString removedKey = MeetingTimelineIdentity::occurrenceKey(removed);
    const QPointer<QWidget> removedRow = before.value(removedKey);
    view->setState(loaded(snapshotOf(fewer, later, later.addSecs(1))), berlinDisplay(), later);
    const QHash<QString, QWidget*> after = widgets();
    EXPECT_FALSE(after.contains(removedKey));
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        EXPECT_EQ(it.value(), before.value(it.key())) << it.key().toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(removedRow.isNull());
}

TEST_F(MeetingTimelineViewTest, BottomPaddingAndTheEmptyStateWithoutMeetings)
{
    auto* empty = new QLabel(u"No meetings"_s);
    view->setEmptyStateWidget(empty);
    show();
    view->setState(loaded(snapshotOf({}, morning, morning)), berlinDisplay(), morning);
    settle();
    EXPECT_TRUE(view->items().isEmpty());
    EXPECT_EQ(view->contentBottomPadding(), 8);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(view->scrollArea()->widget()->height(), view->scrollArea()->viewport()->height());
    EXPECT_FALSE(view->anchorOccurrenceID());
    EXPECT_FALSE(view->snapDirection());
    EXPECT_EQ(scrollValue(), 0);

    view->setState(loaded(snapshotOf(busyMorning(), morning, morning)), berlinDisplay(), morning);
    EXPECT_EQ(view->contentBottomPadding(), 8 + 36);
    EXPECT_FALSE(empty->isVisible());
}

TEST_F(MeetingTimelineViewTest, NowMarkerReadsTheTicksTimeInTheDisplayZone)
{
    show();
    view->setState(loaded(snapshotOf(busyMorning(), morning, morning)), berlinDisplay(), morning);
    auto* divider = qobject_cast<NowDivider*>(view->itemWidget(u"timeline-now-marker"_s));
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->text(), u"NOW \u00B7 09:40"_s);

    // The next tick updates the same marker.
    view->setState(loaded(snapshotOf(busyMorning(), morning, morning)), berlinDisplay(), morning.addSecs(60));
    EXPECT_EQ(view->itemWidget(u"timeline-now-marker"_s), divider);
    EXPECT_EQ(divider->text(), u"NOW \u00B7 09:41"_s);

    TimelineDisplay twelveHour = berlinDisplay();
    twelveHour.use24HourClock = false;
    twelveHour.displayZone = QTimeZone("America/New_York");
    view->setState(loaded(snapshotOf(busyMorning(), morning, morning)), twelveHour, morning.addSecs(60));
    divider = qobject_cast<NowDivider*>(view->itemWidget(u"timeline-now-marker"_s));
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->text().replace(QChar(0x202F), u' '), u"NOW \u00B7 3:41 AM"_s);
}

// The marker's red, deeper on a light list and lighter on a dark desktop's own grey: its text
// reads at 4.5:1 on the list behind it.
TEST_F(MeetingTimelineViewTest, NowMarkerReadsOnTheListInEitherAppearance)
{
    const QColor red(255, 69, 58);
    Appearance desktopDark = Appearance::standardDark();
    desktopDark.windowBackground = QColor(49, 54, 59);
    for (const Appearance& appearance : {Appearance::standardLight(), Appearance::standardDark(), desktopDark}) {
        const PanelStyle style{VantoryTheme::standard(), appearance};
        const NowDivider marker(&style, u"09:41"_s);
        EXPECT_GE(ReadableColor::contrast(marker.color(), appearance.windowBackground), 4.5)
            << appearance.windowBackground.name().toStdString();
        EXPECT_NEAR(marker.color().hslHueF(), red.hslHueF(), 0.01);
        EXPECT_NEAR(marker.color().hslSaturationF(), red.hslSaturationF(), 0.03);
    }
}

TEST_F(MeetingTimelineViewTest, Screenshots)
{
    // The popover's timeline area, snapped to now as it opens, light and dark, at 1x and 2x.
    view->resize(380, 452);
    show();
    view->setState(loaded(snapshotOf(busyMorning(), morning, morning)), berlinDisplay(), morning);
    settle();
    for (const auto& [name, look] :
         {std::pair{u"timeline-light"_s, lightStyle()}, std::pair{u"timeline-dark"_s, darkStyle()}}) {
        view->setStyle(look);
        for (const qreal scale : {1.0, 2.0})
            EXPECT_FALSE(saveScreenshot(render(view.get(), look, scale), name + u"@%1x"_s.arg(scale)).isEmpty());
    }

    // Every row at once, earliest first: yesterday, today from its all-day row on, the days ahead.
    view->setStyle(lightStyle());
    view->resize(380, 900);
    view->setState(loaded(snapshotOf(busyMorning(), morning, morning)), berlinDisplay(Order::earliestFirst), morning);
    settle();
    for (const qreal scale : {1.0, 2.0})
        EXPECT_FALSE(
            saveScreenshot(render(view.get(), lightStyle(), scale), u"timeline-all@%1x"_s.arg(scale)).isEmpty());

    // Scrolled far from now: the floating button.
    view->resize(380, 452);
    view->setState(loaded(snapshotOf(longList(), morning, morning)), berlinDisplay(), morning);
    settle();
    view->scrollArea()->verticalScrollBar()->setValue(0);
    settle();
    ASSERT_TRUE(view->snapButton()->isVisible());
    for (const auto& [name, look] : {std::pair{u"timeline-now-button-light"_s, lightStyle()},
                                     std::pair{u"timeline-now-button-dark"_s, darkStyle()}}) {
        view->setStyle(look);
        EXPECT_FALSE(saveScreenshot(render(view.get(), look, 2), name + u"@2x"_s).isEmpty());
    }
}

} // namespace
} // namespace vantory
