#include "TimelineFixtures.h"

#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/MenuBar/MeetingListPopover.h"
#include "Vantory/MenuBar/MeetingListView.h"
#include "Vantory/Notifications/NotificationCardView.h"
#include "Vantory/Notifications/NotificationPanelController.h"
#include "Vantory/Notifications/ReminderStackView.h"
#include "Vantory/Shared/FakeViewClock.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace vantory::test;

const Instant morning = berlinTime(0, 9, 40);

// The first and last columns `widget` paints on along its row `y`, in global coordinates; empty
// when it paints nothing there. The faint fringe that antialiasing leaves beside an edge (a few
// units of alpha) shows to no one and does not count.
std::optional<std::pair<int, int>> paintedColumns(QWidget& widget, int y)
{
    // What the widget paints itself, without a background of its parent's.
    const qreal ratio = widget.devicePixelRatioF();
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const int row = qRound((y + 0.5) * ratio);
    std::optional<int> first, last;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, row)) < 16)
            continue;
        first = first.value_or(x);
        last = x;
    }
    if (!first)
        return std::nullopt;
    return std::pair{widget.mapToGlobal(QPoint(int(*first / ratio), y)).x(),
                     widget.mapToGlobal(QPoint(int(*last / ratio), y)).x()};
}

// The meeting list's popover opened from a status item at the right end of the screen while
// reminder cards show at the top right: where it lies over a card it covers the card from edge to
// edge, so no sliver of the card shows beside it. The cards draw inside a transparent margin of
// their window; what counts is what they paint. In both schemes.
class PopoverOverReminderCardsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(store_.update([](VantorySettings& s) {
            s.general.use24HourClock = true;
            s.general.timeZoneMode = TimeZoneMode::manual;
            s.general.manualTimeZoneIdentifier = u"Europe/Berlin"_s;
            // Every card shows, one under another.
            s.notifications.stackAfterSeconds = 0;
            s.notifications.stackTipDismissed = true;
        }),
                  std::nullopt);
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_TRUE(screen);
        available_ = screen->availableGeometry();
    }

    bool dark() const { return GetParam(); }

    // What the screen shows: a desktop, the cards' window, the popover over them.
    QImage screen(QWidget& cards, QWidget& popover) const
    {
        QImage image(available_.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(dark() ? QColor(52, 58, 70) : QColor(214, 222, 232));
        QPainter painter(&image);
        cards.render(&painter, cards.pos() - available_.topLeft(), QRegion(), QWidget::DrawChildren);
        popover.render(&painter, popover.pos() - available_.topLeft());
        return image;
    }

    QTemporaryDir dir_;
    KeyValueStore defaults_{dir_.path() + u"/defaults.json"_s};
    SettingsStore store_{defaults_};
    FakeViewClock clock_{morning};
    QRect available_;
};

TEST_P(PopoverOverReminderCardsTest, ThePopoverCoversEachCardItLiesOver)
{
    NotificationPanelController::Environment environment;
    environment.view.clock = &clock_;
    environment.view.appearance = dark() ? Appearance::standardDark() : Appearance::standardLight();
    environment.view.animated = false;
    NotificationPanelController controller(store_, {}, environment);
    // Enough cards for the lower ones to reach a popover that opens above a bottom panel.
    const QList<Meeting> meetings = busyMorning();
    for (qsizetype i = 0; i < 5; ++i)
        controller.present(NotificationPanelKind::calendar(meetings.at(i)), 0);
    QWidget* panel = controller.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QList<NotificationCardView*> cards = controller.stackView()->cardViews();
    ASSERT_EQ(cards.size(), 5);

    const int right = available_.x() + available_.width();
    const int bottom = available_.y() + available_.height();
    struct Case {
        const char* name;
        QRect anchor;
    };
    const Case cases[] = {
        // An item in a panel along the top of the screen, just above the area the panel leaves.
        {"top", QRect(right - 30, available_.y() - 24, 24, 24)},
        // Far enough in that a popover centred under it would end 4 short of the screen's edge.
        {"top-further-in", QRect(right - 206, available_.y() - 24, 24, 24)},
        {"bottom", QRect(right - 30, bottom, 24, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingListView::Hooks hooks;
        hooks.clock = [] { return morning; };
        auto* list = new MeetingListView(dark() ? darkStyle() : lightStyle(), {}, hooks, false);
        list->setLoadState(loaded(snapshotOf(meetings, morning, morning)));
        MeetingListPopover popover(list);
        popover.showBelow(c.anchor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
        const QRect placed = popover.geometry();
        EXPECT_FALSE(saveScreenshot(screen(*panel, popover),
                                    u"popover-over-reminder-cards-"_s + c.name + (dark() ? u"-dark"_s : u"-light"_s))
                         .isEmpty());

        int covered = 0;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            NotificationCardView& card = *cards[i];
            const QPoint middle = card.mapToGlobal(NotificationCardView::cardRect().center());
            if (middle.y() < placed.top() || middle.y() > placed.bottom())
                continue;
            ++covered;
            const auto drawn = paintedColumns(card, NotificationCardView::cardRect().center().y());
            const auto over = paintedColumns(popover, middle.y() - placed.y());
            ASSERT_TRUE(drawn && over) << "card " << i << " or the popover paints nothing on its middle row";
            EXPECT_GE(drawn->first, over->first)
                << "card " << i << " shows " << over->first - drawn->first << " px left of the popover";
            EXPECT_LE(drawn->second, over->second)
                << "card " << i << " shows " << drawn->second - over->second << " px right of the popover";
        }
        EXPECT_GE(covered, 2) << "the popover lies over too few cards to tell";
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, PopoverOverReminderCardsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Dark") : std::string("Light"); });

} // namespace
} // namespace vantory
