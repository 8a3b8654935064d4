/*
 * Drives a calendar's colour control through its swatch, popup, palette, reset button and custom
 * colour dialog, and checks what reaches the change callback. The callback appends to a shared
 * list, where a text is a chosen colour and an empty optional is a reset. Custom colours wait for
 * a pause before they are reported, and that wait runs on a fake clock. A test therefore moves
 * time by hand and can tell a colour that is handed on from one that is dropped or reported twice.
 */
#include "Vantory/Settings/CalendarColorControl.h"

#include "Vantory/Settings/CalendarColorHex.h"
#include "Vantory/Settings/CalendarColorPopover.h"
#include "Vantory/Settings/CalendarColorSwatch.h"
#include "Vantory/Shared/FakeViewClock.h"
#include "Vantory/Shared/ToggleWays.h"

#include "TestSupport/Screenshots.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

class CalendarColorControlTests : public ::testing::Test {
protected:
    test::FakeViewClock clock{Instant::fromMSecsSinceEpoch(1'700'000'000'000)};
    QList<std::optional<QString>> changes;
    // Members are destroyed in reverse order, so the window and the control inside it go while the
    // list and the clock that the control's callbacks use still exist.
    QWidget window;
    CalendarColorControl* control = nullptr;

    void make(const QString& hex, bool showsReset)
    {
        // Each delay the control asks for goes to the fake clock, so a waiting colour stays put
        // until a test calls advance.
        control = new CalendarColorControl(
            hex, u"Team"_s, showsReset, [this](const std::optional<QString>& chosen) { changes.append(chosen); },
            &window,
            [this](qint64 msecs, std::function<void()> action) { return clock.after(msecs, std::move(action)); });
        control->move(20, 20);
        window.resize(200, 80);
        window.show();
    }

    CalendarColorPopover* open()
    {
        // The checks below are non-fatal because a fatal one needs a function returning void; a
        // caller that can't go on without the popup has to assert it itself.
        QTest::mouseClick(control->swatch(), Qt::LeftButton);
        EXPECT_TRUE(control->isPicking());
        CalendarColorPopover* popover = control->popover();
        EXPECT_TRUE(popover && popover->isVisible());
        return popover;
    }

    // Lists the checked swatches by object name, which the tests expect to be the upper-case hex
    // text. It returns a list so that a second ring, or none, shows up in the comparison.
    QList<QString> ringed(CalendarColorPopover* popover)
    {
        QList<QString> checked;
        for (CalendarColorSwatch* swatch : popover->swatches()) {
            if (swatch->isChecked())
                checked.append(swatch->objectName());
        }
        return checked;
    }
};

TEST(CalendarColorControlLabel, NamesTheCalendarWithoutSurroundingSpace)
{
    EXPECT_EQ(CalendarColorControl::accessibilityLabel(u"  Team\n"), u"Color for Team"_s);
    EXPECT_EQ(CalendarColorControl::accessibilityLabel(u"Work & Play"), u"Color for Work & Play"_s);
    EXPECT_EQ(CalendarColorControl::accessibilityLabel(u""), u"Calendar color"_s);
    // U+2028 is a line separator and counts as white space, so nothing is left of this name and
    // the general label is used.
    EXPECT_EQ(CalendarColorControl::accessibilityLabel(u" \t\u2028 "), u"Calendar color"_s);
}

TEST_F(CalendarColorControlTests, TheSwatchTogglesThePopupWithThePaletteAndTheRingOnTheColourInEffect)
{
    make(u"#0a84ff"_s, false);
    EXPECT_EQ(control->swatch()->toolTip(), u"Change color"_s);
    EXPECT_EQ(control->swatch()->accessibleName(), u"Color for Team"_s);
    EXPECT_EQ(control->swatch()->sizeHint(), QSize(16, 16));
    test::saveScreenshot(window.grab().toImage(), u"CalendarColorControl-swatch"_s);

    CalendarColorPopover* popover = open();
    ASSERT_TRUE(popover);
    ASSERT_EQ(popover->swatches().size(), 8);
    EXPECT_EQ(popover->swatches()[1]->accessibleName(), u"Blue"_s);
    // The control was given the colour in lower case, so the match with the palette has to ignore
    // case.
    EXPECT_EQ(ringed(popover), QList<QString>{u"#0A84FF"_s});
    EXPECT_FALSE(popover->resetButton()->isVisibleTo(popover));
    EXPECT_EQ(popover->customButton()->text(), u"Custom…"_s);
    test::saveScreenshot(popover->grab().toImage(), u"CalendarColorControl-popover"_s);

    // A colour of one's own rings no swatch.
    control->setColorHex(u"#123456"_s);
    // The popup is still open here, so a new colour has to move the ring at once and not at the
    // next opening.
    EXPECT_TRUE(ringed(popover).isEmpty());

    control->setPicking(false);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(CalendarColorControlTests, PalettePickAndResetReportAndClose)
{
    make(u"#34C759"_s, true);
    CalendarColorPopover* popover = open();
    ASSERT_TRUE(popover->resetButton()->isVisibleTo(popover));
    test::saveScreenshot(popover->grab().toImage(), u"CalendarColorControl-popover-reset"_s);
    QTest::mouseClick(popover->swatches()[3], Qt::LeftButton);
    EXPECT_EQ(changes, (QList<std::optional<QString>>{u"#BF5AF2"_s}));
    EXPECT_FALSE(control->isPicking());
    EXPECT_FALSE(popover->isVisible());

    open();
    // The pointer comes from the first opening, so this relies on the control showing the same
    // popup object again.
    QTest::mouseClick(popover->resetButton(), Qt::LeftButton);
    EXPECT_EQ(changes, (QList<std::optional<QString>>{u"#BF5AF2"_s, std::nullopt}));
    EXPECT_FALSE(popover->isVisible());
}

// Each way of choosing a swatch picks its colour, the one in effect too; the ring stays on the colour
// in effect, which only the settings move.
TEST_F(CalendarColorControlTests, ASwatchPicksItsColourWhicheverWayItIsChosen)
{
    make(u"#0A84FF"_s, false);
    for (const test::ToggleWay way : test::everyToggleWay) {
        // Swatch 3 is without the ring and swatch 1 has it, so both a new colour and the current
        // one are chosen in each way.
        for (const qsizetype index : {3, 1}) {
            SCOPED_TRACE(std::string(test::nameOf(way)) + ", swatch " + std::to_string(index));
            CalendarColorPopover* popover = open();
            ASSERT_TRUE(popover);
            CalendarColorSwatch* swatch = popover->swatches()[index];
            // The list is compared whole below, so it has to be empty before each pick.
            changes.clear();
            ASSERT_TRUE(test::toggleAs(swatch, way));
            EXPECT_EQ(changes, (QList<std::optional<QString>>{swatch->objectName()}));
            EXPECT_FALSE(popover->isVisible());
            EXPECT_EQ(ringed(popover), QList<QString>{u"#0A84FF"_s});
        }
    }
}

TEST_F(CalendarColorControlTests, ADraggedCustomColourCommitsOnce)
{
    make(u"#34C759"_s, false);
    CalendarColorPopover* popover = open();
    QTest::mouseClick(popover->customButton(), Qt::LeftButton);
    QColorDialog* dialog = control->customDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(CalendarColorHex::hexString(dialog->currentColor()), u"#34C759"_s);
    // The popup has closed in favour of the dialog, yet colours from the dialog must still be
    // reported.
    EXPECT_FALSE(control->isPicking());

    // The colours come 50 ms apart over 500 ms, longer than the last one has to wait below, so
    // each new colour must restart the wait.
    for (int step = 1; step <= 10; ++step) {
        dialog->setCurrentColor(QColor(step * 20, 40, 60));
        clock.advance(50);
    }
    EXPECT_TRUE(changes.isEmpty());
    // Step 10 sets 200, 40, 60, which is C8, 28, 3C in hex.
    EXPECT_EQ(control->customCommits().pendingHex(), u"#C8283C"_s);
    clock.advance(300);
    EXPECT_EQ(changes, (QList<std::optional<QString>>{u"#C8283C"_s}));
    clock.advance(3000);
    EXPECT_EQ(changes.size(), 1);
    dialog->close();
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(CalendarColorControlTests, ClosingThePopupHandsOnTheWaitingColour)
{
    make(u"#34C759"_s, false);
    open();
    control->customColorChosen(QColor(1, 2, 3));
    // The button's icon shows the waiting colour at once, before it is reported; the pixel read is
    // near the middle of the 12 by 12 icon.
    EXPECT_EQ(control->popover()->customButton()->icon().pixmap(12, 12).toImage().pixelColor(6, 6), QColor(1, 2, 3));
    clock.advance(100);
    control->popover()->hide();
    EXPECT_FALSE(control->isPicking());
    EXPECT_EQ(changes, (QList<std::optional<QString>>{u"#010203"_s}));
    // A wait left running after the popup closed would report the colour a second time here.
    clock.advance(1000);
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(CalendarColorControlTests, APalettePickDropsTheWaitingColour)
{
    make(u"#34C759"_s, true);
    CalendarColorPopover* popover = open();
    control->customColorChosen(QColor(1, 2, 3));
    clock.advance(100);
    // Swatch 0 is the colour already in effect. It is reported all the same, and it alone, since
    // the pick cancels the waiting #010203.
    QTest::mouseClick(popover->swatches()[0], Qt::LeftButton);
    clock.advance(1000);
    EXPECT_EQ(changes, (QList<std::optional<QString>>{u"#34C759"_s}));
}

TEST_F(CalendarColorControlTests, AControlThatGoesAwayHandsNothingOn)
{
    make(u"#34C759"_s, false);
    open();
    control->customColorChosen(QColor(1, 2, 3));
    // The wait is still pending at this point; its action must not run once the control is gone.
    delete control;
    clock.advance(1000);
    EXPECT_TRUE(changes.isEmpty());
}

} // namespace
} // namespace vantory
