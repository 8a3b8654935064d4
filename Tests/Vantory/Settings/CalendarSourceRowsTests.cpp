/*
 * Drives the source rows with real mouse clicks and checks both what the widgets show and what
 * ends up in the settings draft. A view never writes the draft itself: it hands over a change
 * function, which the fixture applies before giving the new draft back to the views it made. Most
 * expectations rest on one rule of the stored selection: an empty set means that all calendars are
 * selected. A test that needs another starting state fills the draft before creating its views.
 */
#include "Vantory/Settings/CalendarSourceRows.h"

#include "Vantory/Settings/CalendarColorControl.h"
#include "Vantory/Settings/CalendarColorPopover.h"
#include "Vantory/Settings/CalendarToggleRow.h"
#include "Vantory/Shared/PanelStyle.h"

#include "TestSupport/Screenshots.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

CalendarDescriptor calendar(const QString& id, const QString& title, const QString& color = u"#0A84FF"_s)
{
    return {id, title, u"Work"_s, color};
}

class CalendarSourceRowsTests : public ::testing::Test {
protected:
    CalendarSettings draft;
    int edits = 0;
    // The title and the last calendar name carry an ampersand and tags, so the tests can tell
    // literal text from a shortcut mark or rich text.
    CalendarSourceDescriptor work{u"Work & Play <i>"_s,
                                  {calendar(u"a"_s, u"Alpha"_s), calendar(u"b"_s, u"Beta"_s, u"#FF375F"_s),
                                   calendar(u"c"_s, u"Gamma"_s), calendar(u"d"_s, u"Delta"_s),
                                   calendar(u"e"_s, u"<b>Epsilon</b>"_s)}};
    CalendarSourceDescriptor home{u"Home"_s, {calendar(u"h"_s, u"Family"_s)}};
    // Spans both sources, because the stored selection is shared: unticking b has to store h from
    // Home as well.
    QSet<QString> all{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"h"_s};
    QList<CalendarSourceRows*> views;
    QWidget window;

    // The window owns the view as its parent; the list only keeps plain pointers for passing on
    // the draft. A child added to a window that is already visible stays hidden until shown, so
    // the second view needs its own show call.
    CalendarSourceRows& make(const CalendarSourceDescriptor& source)
    {
        auto* view = new CalendarSourceRows(
            source, all,
            [this](const CalendarSettingsChange& change) {
                ++edits;
                change(draft);
                // An edit in one source can change the ticks in another, for instance when
                // unticking h empties the selection, so each view gets the new draft.
                for (CalendarSourceRows* each : views)
                    each->setSettings(draft);
            },
            &window);
        view->setSettings(draft);
        views.append(view);
        window.show();
        view->show();
        return *view;
    }
    // Reads the checkboxes rather than the draft, so an empty selection yields all the ids of the
    // source.
    QStringList ticked(const CalendarSourceRows& view)
    {
        QStringList ids;
        for (CalendarToggleRow* row : view.rows()) {
            if (row->checkBox()->isChecked())
                ids.append(row->calendar().id);
        }
        return ids;
    }
};

TEST_F(CalendarSourceRowsTests, AnEmptySelectionTicksEverythingAndUntickingStoresTheOthers)
{
    CalendarSourceRows& view = make(work);
    CalendarSourceRows& other = make(home);
    EXPECT_TRUE(view.headerCheckBox()->isChecked());
    EXPECT_FALSE(view.headerCheckBox()->isTristate());
    EXPECT_EQ(view.countLabel()->text(), u"5 of 5"_s);
    EXPECT_EQ(view.headerCheckBox()->text(), u"Work && Play <i>"_s) << "an ampersand is no shortcut mark";
    EXPECT_EQ(view.rows()[4]->nameLabel()->textFormat(), Qt::PlainText);

    QTest::mouseClick(view.rows()[1]->checkBox(), Qt::LeftButton);
    // The empty set is first spelled out as all six ids and then loses b; h stays in, which keeps
    // Home ticked.
    EXPECT_EQ(draft.selectedCalendarIDs, (QSet<QString>{u"a"_s, u"c"_s, u"d"_s, u"e"_s, u"h"_s}));
    EXPECT_FALSE(view.headerCheckBox()->isChecked());
    EXPECT_EQ(view.countLabel()->text(), u"4 of 5"_s);
    EXPECT_TRUE(other.headerCheckBox()->isChecked());

    // A click on the name toggles as the checkbox does.
    QTest::mouseClick(view.rows()[1]->nameLabel(), Qt::LeftButton);
    // Adding b to the five stored ids makes six again, and the full set collapses to the empty
    // one.
    EXPECT_TRUE(draft.selectedCalendarIDs.isEmpty()) << "all selected is stored as the empty set";
    EXPECT_EQ(ticked(view).size(), 5);
    EXPECT_EQ(edits, 2);
}

TEST_F(CalendarSourceRowsTests, TheHeaderTicksAPartlyEnabledSourceInOneEdit)
{
    draft.selectedCalendarIDs = {u"a"_s, u"b"_s, u"h"_s};
    CalendarSourceRows& view = make(work);
    CalendarSourceRows& other = make(home);
    EXPECT_FALSE(view.headerCheckBox()->isChecked()) << "no mixed state";
    EXPECT_EQ(view.countLabel()->text(), u"2 of 5"_s);

    // One click adds c, d and e together; with a, b and h that makes all six, hence the empty set
    // after a single edit.
    QTest::mouseClick(view.headerCheckBox(), Qt::LeftButton);
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(draft.selectedCalendarIDs.isEmpty());
    EXPECT_TRUE(view.headerCheckBox()->isChecked());
    EXPECT_EQ(view.countLabel()->text(), u"5 of 5"_s);

    // Unticking the whole source leaves Home alone.
    QTest::mouseClick(view.headerCheckBox(), Qt::LeftButton);
    // Six ids less the five of Work leave h.
    EXPECT_EQ(draft.selectedCalendarIDs, QSet<QString>{u"h"_s});
    EXPECT_EQ(view.countLabel()->text(), u"0 of 5"_s);
    EXPECT_TRUE(other.headerCheckBox()->isChecked());

    // Unticking the only calendar left enabled: an empty selection, every calendar again.
    QTest::mouseClick(other.rows()[0]->checkBox(), Qt::LeftButton);
    // Removing h leaves no id at all, which reads as everything selected, so the five Work rows
    // come back ticked too.
    EXPECT_TRUE(draft.selectedCalendarIDs.isEmpty());
    EXPECT_EQ(ticked(view).size(), 5);
    EXPECT_TRUE(view.headerCheckBox()->isChecked());
}

TEST_F(CalendarSourceRowsTests, ASourceWithoutCalendarsStaysTickedWhateverTheClick)
{
    CalendarSourceRows& view = make(CalendarSourceDescriptor{u"Empty"_s, {}});
    EXPECT_TRUE(view.headerCheckBox()->isChecked());
    EXPECT_EQ(view.countLabel()->text(), u"0 of 0"_s);
    QTest::mouseClick(view.headerCheckBox(), Qt::LeftButton);
    EXPECT_TRUE(view.headerCheckBox()->isChecked());
    // Comparing with default settings covers the other compared fields as well as the selection.
    EXPECT_EQ(draft, CalendarSettings{});
}

TEST_F(CalendarSourceRowsTests, AnOverrideShowsItsColourAndCanBeResetToTheCalendars)
{
    draft.calendarColorOverrides.insert(u"b"_s, u"#30D158"_s);
    CalendarSourceRows& view = make(work);
    CalendarColorControl* beta = view.rows()[1]->colorControl();
    EXPECT_EQ(beta->colorHex(), u"#30D158"_s);
    QTest::mouseClick(beta->swatch(), Qt::LeftButton);
    // The assertions end the test here, before a null popover or button would be dereferenced.
    ASSERT_TRUE(beta->popover());
    ASSERT_TRUE(beta->popover()->resetButton());
    // Asks only whether the button is hidden within the popover, so the answer does not depend on
    // the popover being on screen.
    EXPECT_TRUE(beta->popover()->resetButton()->isVisibleTo(beta->popover()));
    QTest::mouseClick(beta->popover()->resetButton(), Qt::LeftButton);
    EXPECT_FALSE(draft.calendarColorOverrides.contains(u"b"_s));
    // With the override gone, the control falls back to the colour in the calendar's descriptor.
    EXPECT_EQ(beta->colorHex(), u"#FF375F"_s);

    // The calendar's own colour from the palette is still an override.
    CalendarColorControl* alpha = view.rows()[0]->colorControl();
    QTest::mouseClick(alpha->swatch(), Qt::LeftButton);
    // Emits the palette's signal directly instead of clicking a colour. The value equals Alpha's
    // own colour, and it must still be stored.
    Q_EMIT alpha->popover()->palettePicked(u"#0A84FF"_s);
    EXPECT_EQ(draft.calendarColorOverrides.value(u"a"_s), u"#0A84FF"_s);
}

TEST_F(CalendarSourceRowsTests, Screenshot)
{
    draft.selectedCalendarIDs = {u"a"_s, u"b"_s, u"h"_s};
    draft.calendarColorOverrides.insert(u"a"_s, u"#BF5AF2"_s);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(&make(work));
    layout->addWidget(&make(home));
    // The width is fixed and the height follows from the layout, so both views must be added
    // first.
    window.resize(360, window.sizeHint().height());
    window.show();
    // Lets pending layout and paint events run before the window is grabbed; the palette change
    // below needs the same.
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::saveScreenshot(window.grab().toImage(), u"CalendarSourceRows"_s).isEmpty());
    PanelStyle dark;
    dark.appearance = Appearance::standardDark();
    window.setPalette(dark.palette(window.palette()));
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::saveScreenshot(window.grab().toImage(), u"CalendarSourceRows-dark"_s).isEmpty());
}

} // namespace
} // namespace vantory
