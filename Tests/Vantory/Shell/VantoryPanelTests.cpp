/*
 * Pins down where a panel lands next to a status item and how it behaves as a window. Placement is
 * first checked as plain arithmetic, by giving VantoryPanel::anchoredFrame literal rectangles. The
 * later tests build real panels, which ask a callback for the item's rectangle, and compare their
 * geometry with the same arithmetic. They also cover the switch from floating to attached, the
 * ownership of the content widget and the delayed reaction to a change of activation, which needs
 * the event loop to turn.
 */
#include "Vantory/Shell/VantoryPanel.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSizeGrip>
#include <QTest>

namespace vantory {
namespace {

using Mode = VantoryPanelModel::Mode;
using Surface = VantoryPanelModel::Surface;

// One placement: the status item and the visible area in screen coordinates, the panel's size, and
// the frame that must result.
struct AnchorCase {
    const char* name;
    QRect item;
    QRect visible;
    QSize panel;
    QRect expected;
};

// Screen coordinates grow downwards; the visible area starts below a 28-high top panel.
TEST(VantoryPanelAnchoring, PlacesThePanelBesideTheStatusItemInsideTheVisibleArea)
{
    const QRect screen(0, 28, 1280, 772); // bottom edge at 800
    // To the right, the left edge is the item's left plus its width plus 8, and 8 must stay free
    // at the far side: 500 + 384 + 8 = 892, and 892 + 380 = 1272, just 8 short of 1280. One more
    // point of item width flips the panel to 500 - 380 - 8 = 112. Vertically it starts at the
    // item's lower edge, is pushed up to keep 8 free below, and last is held at least 8 under the
    // visible top.
    const AnchorCase cases[] = {
        {"room on the right: 8 right of the item, 8 below the top panel", QRect(600, 0, 30, 28), screen,
         QSize(380, 520), QRect(638, 36, 380, 520)},
        {"at the right edge: flips to the left, right edge 8 left of the item", QRect(1200, 0, 30, 28), screen,
         QSize(380, 520), QRect(1200 - 380 - 8, 36, 380, 520)},
        {"exactly fits on the right", QRect(500, 0, 384, 28), screen, QSize(380, 520), QRect(892, 36, 380, 520)},
        {"one point too wide on the right", QRect(500, 0, 385, 28), screen, QSize(380, 520),
         QRect(500 - 380 - 8, 36, 380, 520)},
        {"flipped, but never closer than 8 to the left edge", QRect(100, 0, 1150, 28), screen, QSize(380, 520),
         QRect(8, 36, 380, 520)},
        {"a point from a panel host's click, inside the top panel", QRect(1270, 14, 1, 1), screen, QSize(380, 520),
         QRect(1270 - 380 - 8, 36, 380, 520)},
        {"short screen, panel fits: pushed up to stay 8 above the bottom", QRect(600, 300, 30, 28),
         QRect(0, 28, 1280, 700), QSize(380, 520), QRect(638, 728 - 8 - 520, 380, 520)},
        {"panel taller than the visible area less 16: the top limit wins", QRect(600, 0, 30, 28),
         QRect(0, 28, 1280, 400), QSize(380, 520), QRect(638, 36, 380, 520)},
        {"status item at the bottom of the screen: the panel sits above the bottom margin", QRect(600, 772, 30, 28),
         QRect(0, 0, 1280, 772), QSize(380, 520), QRect(638, 772 - 8 - 520, 380, 520)},
        {"second screen to the right", QRect(2500, 0, 30, 28), QRect(1280, 28, 1280, 772), QSize(380, 520),
         QRect(2500 - 388, 36, 380, 520)},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VantoryPanel::anchoredFrame(c.item, c.visible, c.panel.width(), c.panel.height()), c.expected);
    }
}

TEST(VantoryPanel, IsAFramelessToolWindowAboveTheOthersShownWithoutTakingTheFocus)
{
    VantoryPanel panel(QRect(0, 0, 380, 520), Surface::meetingDetail, Mode::attachedSide, {}, {});
    const Qt::WindowFlags flags = panel.windowFlags();
    // The window type is compared as a whole because Qt::Tool is made of several bits, some of
    // them shared with other window types.
    EXPECT_EQ(panel.windowType(), Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // A click in it may give it the keyboard (checked under real window managers in X11Tests).
    EXPECT_FALSE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel.attachedWidth(), 380);
    EXPECT_EQ(panel.size(), QSize(380, 520));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(panel.panelModel(), (VantoryPanelModel{Surface::meetingDetail, Mode::attachedSide}));
}

TEST(VantoryPanel, AnchorsAtTheStatusItemOrKeepsItsFrameWhenTheItemIsUnknown)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect visible = screen->availableGeometry();
    std::optional<QRect> item;
    // The callback captures the variable by reference, so assigning to item below changes what
    // this same panel sees at its next anchoring.
    VantoryPanel panel(QRect(0, 0, 380, 520), Surface::meetingDetail, Mode::attachedSide, [&] { return item; }, {});

    panel.anchorBesideStatusItem();
    EXPECT_EQ(panel.geometry(), QRect(0, 0, 380, 520));

    // Only 10 points or so remain to the right of this item, so the panel has to flip to its left
    // side.
    item = QRect(visible.right() - 40, visible.top(), 30, 24);
    panel.anchorBesideStatusItem();
    EXPECT_EQ(panel.geometry(), VantoryPanel::anchoredFrame(*item, visible, 380, 520));
    // QRect::right() is the last column inside the rectangle, left + width - 1, hence the + 1 to
    // get the edge the margin is measured from.
    EXPECT_EQ(panel.geometry().right() + 1, item->left() - VantoryPanel::margin);

    // The height is the panel's current one; the width stays the attached width.
    panel.resize(500, 300);
    item = QRect(visible.left() + 100, visible.top(), 30, 24);
    panel.anchorBesideStatusItem();
    // 138 is 100 + 30 + 8. The top is the item's lower edge, 24 down, which already lies below the
    // 8 kept free at the top.
    EXPECT_EQ(panel.geometry(), QRect(visible.left() + 138, visible.top() + 24, 380, 300));
}

TEST(VantoryPanel, AFloatingPanelReturnsToTheAttachedModeWhenAttached)
{
    const QRect item(300, 0, 30, 24);
    VantoryPanel panel(QRect(0, 0, 380, 520), Surface::meetingDetail, Mode::floatingExpanded, {}, {});
    // Floating: resized by its corner grip.
    auto* grip = panel.findChild<QSizeGrip*>();
    ASSERT_TRUE(grip);
    // The panel is never shown here, so isVisible() would be false in either mode; isHidden()
    // tells whether the grip itself was hidden.
    EXPECT_FALSE(grip->isHidden());

    // Attaching a floating panel changes its mode and also moves it at once: 300 + 30 + 8 = 338.
    panel.attach([item] { return item; });
    EXPECT_EQ(panel.panelModel().mode, Mode::attachedSide);
    EXPECT_TRUE(grip->isHidden());
    EXPECT_EQ(panel.geometry().left(), 338);

    // An attached panel only takes the new anchor; it moves at the next anchoring.
    const QRect before = panel.geometry();
    panel.attach([] { return QRect(100, 0, 30, 24); });
    EXPECT_EQ(panel.geometry(), before);
    panel.anchorBesideStatusItem();
    EXPECT_EQ(panel.geometry().left(), 138);
}

TEST(VantoryPanel, ReplacesItsContent)
{
    VantoryPanel panel(QRect(0, 0, 380, 520), Surface::meetingDetail, Mode::attachedSide, {}, {});
    // The QPointer becomes null when the label is deleted, which is how the test sees that
    // replaced content is destroyed at once, with no turn of the event loop.
    QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
    panel.setContentWidget(first);
    EXPECT_EQ(panel.contentWidget(), first.data());
    EXPECT_EQ(first->parentWidget(), &panel);
    auto* second = new QLabel(QStringLiteral("second"));
    panel.setContentWidget(second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(panel.contentWidget(), second);
    panel.show();
    // The content's geometry is read only after the window is exposed, when the layout has been
    // applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(second->geometry(), panel.rect());
}

TEST(VantoryPanel, LosingTheFocusRunsTheAutoDismissActionOnlyWhenAttached)
{
    for (const Mode mode : {Mode::attachedSide, Mode::floatingExpanded}) {
        int dismissed = 0;
        VantoryPanel panel(QRect(0, 0, 380, 520), Surface::notification, mode, {}, [&] { ++dismissed; });
        QEvent deactivated(QEvent::ActivationChange);
        // sendEvent delivers synchronously, so a count still at 0 right after it shows that the
        // action was put off and not run inside the event handler.
        QCoreApplication::sendEvent(&panel, &deactivated);
        // The check runs after the event, on the next turn of the event loop.
        EXPECT_EQ(dismissed, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(dismissed, mode == Mode::attachedSide ? 1 : 0);
    }
    // Without an action nothing happens.
    VantoryPanel panel(QRect(0, 0, 380, 520), Surface::meetingDetail, Mode::attachedSide, {}, {});
    // No expectation follows: the test passes if the delayed check gets through with no action to
    // call.
    QEvent deactivated(QEvent::ActivationChange);
    QCoreApplication::sendEvent(&panel, &deactivated);
    QCoreApplication::processEvents();
}

} // namespace
} // namespace vantory
