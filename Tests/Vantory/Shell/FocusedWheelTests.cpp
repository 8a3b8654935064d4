/*
 * Turns a mouse wheel over value controls in a scrolling page and checks which of the two moves.
 * The fixture makes the controls from a list of factories, most before the window shows and one
 * after, below a text field that can hold the focus. The test then gives each control a notch down
 * and a notch up twice: first while the field has the focus, when only the page may move, then
 * with the control focused, when only its value may. Each notch is preceded by scrolling the
 * control into view with room left for the page to move.
 */
#include "Vantory/Shell/FocusedWheel.h"

#include "Vantory/Shared/WheelNotches.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDial>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace vantory {
namespace {

using test::Wheel;

// What the control shows, whichever kind it is.
QString valueOf(const QWidget* control)
{
    // Three base classes cover the list: the number, date and time edits are all QAbstractSpinBox,
    // the slider and dial both QAbstractSlider.
    if (const auto* box = qobject_cast<const QComboBox*>(control))
        return box->currentText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text();
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return QString::number(slider->value());
    // Without this failure an unknown kind would read as empty before and after a notch, and so
    // pass as unchanged.
    ADD_FAILURE() << "no value to read on " << control->metaObject()->className();
    return {};
}

struct ControlCase {
    const char* name;
    // Made with a value inside its range, so the wheel can move it either way.
    std::function<QWidget*()> make;
    // When true, SetUp makes the control only once the window is active, so one that joins a page
    // already on screen is tested too.
    bool addedAfterShow = false;
};

// Nothing is built until `make` runs, so the list can be asked for repeatedly. A made widget has
// no parent until a layout takes it.
QList<ControlCase> controlCases()
{
    return {
        {"drop-down",
         [] {
             auto* box = new QComboBox;
             box->addItems({"One", "Two", "Three", "Four", "Five"});
             box->setCurrentIndex(2);
             return box;
         }},
        {"drop-down added to a shown page",
         [] {
             auto* box = new QComboBox;
             box->addItems({"One", "Two", "Three"});
             // One item lies on either side: a notch down on the picked box goes from Two to
             // Three, and a notch up goes back.
             box->setCurrentIndex(1);
             return box;
         },
         true},
        {"spin box",
         [] {
             auto* spin = new QSpinBox;
             spin->setRange(0, 100);
             spin->setValue(50);
             return spin;
         }},
        {"decimal spin box",
         [] {
             auto* spin = new QDoubleSpinBox;
             spin->setRange(0, 10);
             spin->setValue(5);
             return spin;
         }},
        {"date edit", [] { return new QDateEdit(QDate(2026, 6, 15)); }},
        {"time edit", [] { return new QTimeEdit(QTime(12, 30)); }},
        {"date and time edit", [] { return new QDateTimeEdit(QDateTime(QDate(2026, 6, 15), QTime(12, 30))); }},
        {"slider",
         [] {
             auto* slider = new QSlider(Qt::Horizontal);
             slider->setRange(0, 100);
             slider->setValue(50);
             return slider;
         }},
        {"dial",
         [] {
             auto* dial = new QDial;
             dial->setRange(0, 100);
             dial->setValue(50);
             return dial;
         }},
    };
}

// A page taller than its view, the controls in the middle, and a field above it that has the focus.
class FocusedWheelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window_);
        elsewhere_ = new QLineEdit(&window_);
        layout->addWidget(elsewhere_);
        area_ = new QScrollArea(&window_);
        // Keeps the page as tall as its layout needs, so that it grows when a control is inserted
        // later.
        area_->setWidgetResizable(true);
        auto* page = new QWidget;
        pageLayout_ = new QVBoxLayout(page);
        // With as much space again below, even the first and last controls leave the page room to
        // scroll in a window 260 high.
        pageLayout_->addSpacing(400);
        for (const ControlCase& each : controlCases())
            if (!each.addedAfterShow)
                pageLayout_->addWidget(controls_.emplace_back(each.make()));
        pageLayout_->addSpacing(400);
        area_->setWidget(page);
        layout->addWidget(area_);
        window_.resize(320, 260);
        window_.show();
        window_.activateWindow();
        // Focus needs an active window; a failure here also skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        for (const ControlCase& each : controlCases())
            if (each.addedAfterShow) {
                QWidget* control = controls_.emplace_back(each.make());
                // Index 0 is the spacing, so this goes right below it, above the other controls.
                pageLayout_->insertWidget(1, control);
                control->show();
            }
        // Lets the layout settle, since the placement reads positions and the scroll range.
        QCoreApplication::processEvents();
    }

    // Owns everything below through Qt's parent chain; the pointers only refer into it.
    QWidget window_;
    QLineEdit* elsewhere_ = nullptr;
    QScrollArea* area_ = nullptr;
    QVBoxLayout* pageLayout_ = nullptr;
    QList<QWidget*> controls_;
};

// Qt's value controls take the focus from the wheel and change at once; here a control the user has
// not picked changes by no notch either way, and the page scrolls instead. Once picked, the wheel
// changes it as before and the page stays.
TEST_F(FocusedWheelTest, TheWheelChangesOnlyAPickedControlAndElseScrollsThePage)
{
    const QList<ControlCase> cases = controlCases();
    ASSERT_EQ(controls_.size(), cases.size());
    QScrollBar* bar = area_->verticalScrollBar();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        QWidget* control = controls_[i];
        ASSERT_TRUE(control->isVisible());
        EXPECT_TRUE(FocusedWheel::isValueControl(control));

        // The previous round left its own control focused.
        elsewhere_->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(elsewhere_->hasFocus());
        for (const Wheel wheel : {Wheel::down, Wheel::up}) {
            SCOPED_TRACE(test::nameOf(wheel));
            const test::WheelPlacement placement = test::placeForWheel(area_, control, wheel);
            ASSERT_TRUE(placement.shows);
            ASSERT_TRUE(placement.pageCanMove);
            const QString before = valueOf(control);
            // Read after the placement, which moves the bar itself.
            const int scrolled = bar->value();
            // The widget hit may be a child, such as the line edit inside a spin box.
            ASSERT_TRUE(test::isUnderPointer(control, test::turnWheelOver(control, wheel)));
            EXPECT_EQ(valueOf(control), before);
            EXPECT_FALSE(control->hasFocus());
            EXPECT_TRUE(elsewhere_->hasFocus());
            if (wheel == Wheel::down)
                EXPECT_GT(bar->value(), scrolled) << "the page did not scroll";
            else
                EXPECT_LT(bar->value(), scrolled) << "the page did not scroll";
        }

        // Having the focus is what counts as picked here.
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        for (const Wheel wheel : {Wheel::down, Wheel::up}) {
            SCOPED_TRACE(std::string("picked, ") + test::nameOf(wheel));
            // The first loop showed that this placement leaves the page room, so a bar that stays
            // put means the control took the notch.
            ASSERT_TRUE(test::placeForWheel(area_, control, wheel).shows);
            // Read anew for each direction: a spin box goes from 50 to 49 and back to 50, which
            // would equal a value read once before the loop.
            const QString before = valueOf(control);
            const int scrolled = bar->value();
            ASSERT_TRUE(test::isUnderPointer(control, test::turnWheelOver(control, wheel)));
            EXPECT_NE(valueOf(control), before);
            EXPECT_EQ(bar->value(), scrolled);
        }
    }
}

} // namespace
} // namespace vantory
