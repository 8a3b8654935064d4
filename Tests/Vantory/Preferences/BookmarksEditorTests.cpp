#include "Vantory/Preferences/BookmarksEditor.h"
#include "TestSupport/Screenshots.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// The editor over a list of its own, shown back after every edit as a window's draft would be.
class BookmarksEditorTest : public ::testing::Test {
protected:
    BookmarksEditorTest()
        : editor([this](const std::function<void(QList<MeetingBookmark>&)>& change) {
              change(list);
              ++edits;
              editor.setBookmarks(list);
          })
    {
        editor.resize(520, 300);
    }

    QList<MeetingBookmark> list;
    int edits = 0;
    BookmarksEditor editor;
};

TEST_F(BookmarksEditorTest, AddingTakesAValidLinkFromTheLinkFieldOnly)
{
    editor.setBookmarks(list);
    EXPECT_FALSE(editor.emptyLabel()->isHidden());
    EXPECT_EQ(editor.emptyLabel()->text(), u"No bookmarks yet"_s);

    // No scheme: nothing is added, the texts stay.
    QTest::keyClicks(editor.newNameField(), u"Room"_s);
    QTest::keyClicks(editor.newLinkField(), u"room"_s);
    EXPECT_FALSE(editor.addButton()->isEnabled());
    QTest::keyClick(editor.newLinkField(), Qt::Key_Return);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(editor.newLinkField()->text(), u"room"_s);

    // Return in the name field never adds.
    editor.newNameField()->clear();
    editor.newLinkField()->setText(u"  https://zoom.us/j/1  "_s);
    EXPECT_TRUE(editor.addButton()->isEnabled());
    QTest::keyClick(editor.newNameField(), Qt::Key_Return);
    EXPECT_EQ(edits, 0);
    QTest::keyClick(editor.newLinkField(), Qt::Key_Return);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].name, u"https://zoom.us/j/1"_s);
    EXPECT_EQ(list[0].url, u"https://zoom.us/j/1"_s);
    EXPECT_TRUE(editor.newNameField()->text().isEmpty());
    EXPECT_TRUE(editor.newLinkField()->text().isEmpty());

    // The same link again is a second bookmark.
    editor.newLinkField()->setText(u"https://zoom.us/j/1"_s);
    editor.addButton()->click();
    ASSERT_EQ(list.size(), 2);
    EXPECT_NE(list[0].id, list[1].id);
    EXPECT_EQ(editor.rowCount(), 2);
    EXPECT_TRUE(editor.emptyLabel()->isHidden());
}

TEST_F(BookmarksEditorTest, RowsEditInPlaceWarnOnABareWordAndRemoveById)
{
    list = {{u"A"_s, u"Stand-up"_s, u"https://meet.google.com/abc-defg-hij"_s},
            {u"B"_s, u"Design review"_s, u"https://zoom.us/j/42"_s},
            {u"C"_s, u"Support"_s, u"tel:+15551234"_s}};
    editor.setBookmarks(list);
    ASSERT_EQ(editor.rowCount(), 3);
    QLineEdit* link = editor.linkField(1);
    EXPECT_TRUE(editor.warning(1)->isHidden());

    link->selectAll();
    QTest::keyClicks(link, u"zoom"_s);
    // Each keystroke is an edit, the row keeps its field, and the warning shows at once.
    EXPECT_EQ(list[1].url, u"zoom"_s);
    EXPECT_EQ(editor.linkField(1), link);
    EXPECT_FALSE(editor.warning(1)->isHidden());
    EXPECT_EQ(editor.warning(1)->toolTip(), u"Not a valid link"_s);
    QTest::keyClicks(link, u"mtg:x"_s);
    EXPECT_TRUE(editor.warning(1)->isHidden());
    link->setText(u"zoom"_s);
    Q_EMIT link->textEdited(link->text());

    // A row's name may be left empty.
    editor.nameField(2)->clear();
    Q_EMIT editor.nameField(2)->textEdited(QString());
    EXPECT_TRUE(list[2].name.isEmpty());

    EXPECT_EQ(editor.removeButton(0)->toolTip(), u"Remove bookmark"_s);
    editor.removeButton(0)->click();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, u"B"_s);
    EXPECT_EQ(list[1].id, u"C"_s);
    EXPECT_EQ(editor.rowCount(), 2);
    EXPECT_EQ(editor.linkField(0), link);

    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    test::saveScreenshot(editor.grab().toImage(), u"Preferences-Bookmarks"_s);
}

// A hand-edited or merged settings file can hold one id twice: each row still edits and removes
// its own bookmark, and the row being typed in keeps its field.
TEST_F(BookmarksEditorTest, RowsWithARepeatedIdEachActOnTheirOwnBookmark)
{
    list = {{u"A"_s, u"Stand-up"_s, u"https://meet.google.com/abc-defg-hij"_s},
            {u"A"_s, u"Design review"_s, u"https://zoom.us/j/42"_s},
            {u"B"_s, u"Support"_s, u"tel:+15551234"_s}};
    editor.setBookmarks(list);
    ASSERT_EQ(editor.rowCount(), 3);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    QLineEdit* name = editor.nameField(1);
    name->setFocus();
    name->end(false);
    QTest::keyClicks(name, u" 2"_s);
    EXPECT_EQ(list[0].name, u"Stand-up"_s);
    EXPECT_EQ(list[1].name, u"Design review 2"_s);
    EXPECT_EQ(editor.nameField(1), name);
    EXPECT_EQ(name->text(), u"Design review 2"_s);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(editor.nameField(0)->text(), u"Stand-up"_s);

    editor.linkField(0)->setText(u"https://zoom.us/j/7"_s);
    Q_EMIT editor.linkField(0)->textEdited(editor.linkField(0)->text());
    EXPECT_EQ(list[0].url, u"https://zoom.us/j/7"_s);
    EXPECT_EQ(list[1].url, u"https://zoom.us/j/42"_s);

    editor.removeButton(1)->click();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, u"Stand-up"_s);
    EXPECT_EQ(list[1].id, u"B"_s);
    EXPECT_EQ(editor.rowCount(), 2);
    editor.removeButton(0)->click();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].id, u"B"_s);
}

} // namespace
} // namespace vantory
