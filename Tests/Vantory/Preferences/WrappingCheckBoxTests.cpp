#include "Vantory/Preferences/WrappingCheckBox.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// Narrower than its text, the box takes a line more for each the text needs, and a click anywhere on
// its text toggles it, the last line too, but not the empty row beside the text.
TEST(WrappingCheckBox, WrapsItsTextAndTogglesAtAClickOnAnyLine)
{
    WrappingCheckBox box(u"Show each meeting once when it appears in more than one calendar"_s);
    const int oneLine = box.heightForWidth(box.sizeHint().width());
    EXPECT_EQ(oneLine, box.sizeHint().height());
    const int narrow = box.sizeHint().width() / 3;
    ASSERT_GE(narrow, box.minimumSizeHint().width());
    const int wrapped = box.heightForWidth(narrow);
    EXPECT_GE(wrapped, oneLine + 2 * box.fontMetrics().height()) << "three lines or more at a third of its width";
    EXPECT_LT(box.heightForWidth(box.minimumSizeHint().width() + 200), wrapped);

    box.resize(narrow, wrapped);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const int lastLine = wrapped - box.fontMetrics().height() / 2 - 1;
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(narrow / 3, lastLine));
    EXPECT_TRUE(box.isChecked()) << "a click on its last line did nothing";
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(narrow / 3, box.fontMetrics().height() / 2 + 2));
    EXPECT_FALSE(box.isChecked()) << "a click on its first line did nothing";

    // Wide, on one line: the row right of the text is no part of it.
    box.resize(box.sizeHint().width() + 200, oneLine);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 5, oneLine / 2));
    EXPECT_FALSE(box.isChecked()) << "a click beside the text toggled it";

    // A screen reader reads the text as written, without the lines it is shown in.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), box.text());
}

} // namespace
} // namespace vantory
