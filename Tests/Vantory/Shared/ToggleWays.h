#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vantory::test {

// The ways a user changes a check box or another checkable button: a click, the keyboard's Space,
// or the action a screen reader or voice control runs through the accessibility interface (AT-SPI
// runs the first action the button lists, Toggle for a checkable one, which toggles it without a
// click).
enum class ToggleWay { mouse, space, accessibleAction };

inline constexpr ToggleWay everyToggleWay[] = {ToggleWay::mouse, ToggleWay::space, ToggleWay::accessibleAction};

inline const char* nameOf(ToggleWay way)
{
    switch (way) {
    case ToggleWay::mouse:
        return "mouse";
    case ToggleWay::space:
        return "Space";
    case ToggleWay::accessibleAction:
        return "accessible Toggle action";
    }
    return "?";
}

// Where a person clicks `button`: a check box on its box (the row it spans may be wider than its
// text), any other button in its middle.
inline QPoint clickPoint(QAbstractButton* button)
{
    if (qobject_cast<QCheckBox*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        return button->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, button).center();
    }
    return button->rect().center();
}

// Changes `button` in `way`; fails, saying why, where the button does not offer that way.
inline ::testing::AssertionResult toggleAs(QAbstractButton* button, ToggleWay way)
{
    if (!button)
        return ::testing::AssertionFailure() << "no button";
    switch (way) {
    case ToggleWay::mouse:
        QTest::mouseClick(button, Qt::LeftButton, {}, clickPoint(button));
        break;
    case ToggleWay::space:
        QTest::keyClick(button, Qt::Key_Space);
        break;
    case ToggleWay::accessibleAction: {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
        if (!actions)
            return ::testing::AssertionFailure() << "the button offers no accessible actions";
        const QStringList names = actions->actionNames();
        if (names.value(0) != QAccessibleActionInterface::toggleAction())
            return ::testing::AssertionFailure() << "the button's first accessible action is not Toggle but \""
                                                 << names.join(QStringLiteral(", ")).toStdString() << "\"";
        actions->doAction(names.first());
        break;
    }
    }
    return ::testing::AssertionSuccess();
}

} // namespace vantory::test
