/*
 * Steps a value up and down, first by direct calls and then by real mouse and key events, and
 * checks the value, the text shown, the button states and the edits reported. A spy on the edit
 * signal is read next to the value, so a step that changes nothing has to stay silent too.
 */
#include "Vantory/Preferences/ValueStepper.h"

#include "SettingsCore/Preferences/SettingsValueText.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

TEST(ValueStepperTests, StepsWithinTheRangeAndShowsAStoredValueOutsideItUntilStepped)
{
    const struct {
        qint64 stored;
        int direction; // +1 up, -1 down
        // No value here means the step must leave the stored one alone: 200 stepped up stays 200
        // and reports nothing.
        std::optional<qint64> edited;
        QString shownBefore;
    } cases[] = {
        {24, +1, 25, u"24 characters"_s},
        {24, -1, 23, u"24 characters"_s},
        {60, +1, std::nullopt, u"60 characters"_s},
        {8, -1, std::nullopt, u"8 characters"_s},
        // Outside the range: shown as stored; a step lands on the nearer bound, never further out.
        {200, -1, 60, u"200 characters"_s},
        {200, +1, std::nullopt, u"200 characters"_s},
        {2, +1, 8, u"2 characters"_s},
        {2, -1, std::nullopt, u"2 characters"_s},
    };
    for (const auto& c : cases) {
        ValueStepper stepper(u"Longest title"_s, 8, 60, SettingsValueText::characters);
        QSignalSpy edits(&stepper, &ValueStepper::valueEdited);
        stepper.setValue(c.stored);
        EXPECT_EQ(stepper.valueText(), c.shownBefore);
        EXPECT_EQ(stepper.accessibleDescription(), c.shownBefore);
        // Each button depends on one bound alone, so 200 has its up button off but its down button
        // on, the way back to 60.
        EXPECT_EQ(stepper.upButton()->isEnabled(), c.stored < 60) << c.stored;
        EXPECT_EQ(stepper.downButton()->isEnabled(), c.stored > 8) << c.stored;
        EXPECT_EQ(edits.size(), 0);
        if (c.direction > 0)
            stepper.stepUp();
        else
            stepper.stepDown();
        if (c.edited) {
            // An assertion, because the next line reads the first signal and must not run on an
            // empty spy.
            ASSERT_EQ(edits.size(), 1) << c.stored;
            EXPECT_EQ(edits.at(0).at(0).toLongLong(), *c.edited);
            EXPECT_EQ(stepper.value(), *c.edited);
        } else {
            EXPECT_EQ(edits.size(), 0) << c.stored;
            EXPECT_EQ(stepper.value(), c.stored);
        }
    }
}

TEST(ValueStepperTests, ButtonsAndArrowKeysStep)
{
    ValueStepper stepper(u"Show upcoming"_s, 0, 30, SettingsValueText::daysAhead);
    stepper.setValue(1);
    QSignalSpy edits(&stepper, &ValueStepper::valueEdited);
    stepper.resize(300, 30);
    stepper.show();
    QTest::mouseClick(stepper.downButton(), Qt::LeftButton);
    EXPECT_EQ(stepper.valueText(), u"Today only"_s);
    EXPECT_FALSE(stepper.downButton()->isEnabled());
    QTest::keyClick(&stepper, Qt::Key_Up);
    QTest::keyClick(&stepper, Qt::Key_Up);
    EXPECT_EQ(stepper.value(), 2);
    QTest::keyClick(&stepper, Qt::Key_Down);
    // The click goes from 1 to 0, the two Up keys to 2 and the Down key back to 1, which makes
    // four edits.
    EXPECT_EQ(edits.size(), 4);
    EXPECT_EQ(stepper.value(), 1);
    EXPECT_EQ(stepper.accessibleName(), u"Show upcoming"_s);
}

} // namespace
} // namespace vantory
