/*
 * Runs the list of calendar links in settings against fakes for the feeds, the secrets and the
 * clock. The view works in passes: it reads the addresses if it has to, then the statuses, and
 * then waits ten seconds. Tests follow this by the number of passes completed and of secret reads
 * made. A change made in a row goes out through an action to the draft settings, which are then
 * handed back to the view, so a row shows a change once the draft has it. Editing, adding and
 * removing are only reported to the caller.
 */
#include "Vantory/Settings/CalendarLinkRows.h"

#include "Vantory/Settings/CalendarColorControl.h"
#include "Vantory/Settings/CalendarColorPopover.h"
#include "Vantory/Settings/CalendarLinkRow.h"
#include "Vantory/Shared/ClampedLabel.h"
#include "Vantory/Shared/FakeViewClock.h"
#include "Vantory/Shared/PanelStyle.h"
#include "Vantory/Shared/WholeTextChecks.h"

#include "CalendarLinkViewFakes.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/Components/ConfirmationChecks.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::spinUntil;

// Lets the settings, the secret store and the feed statuses refer to the same link by a small
// number.
Uuid id(int n)
{
    return *Uuid::parse(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

class CalendarLinkRowsTests : public ::testing::Test {
protected:
    QLocale saved;
    test::FakeViewClock clock{Instant::fromMSecsSinceEpoch(1'764'579'600'000)};
    test::FakeSheetFeedStore feeds;
    std::shared_ptr<test::RecordingSecrets> secrets = std::make_shared<test::RecordingSecrets>();
    // Plays the part of the settings' owner. The view gets it through setSettings, so a test that
    // alters it directly has to hand it over again.
    CalendarSettings draft;
    int edits = 0;
    int adds = 0;
    QList<CalendarLink> editing;
    QList<CalendarLink> removed;
    // Declared last, so that it would be destroyed before the clock, the feeds and the draft that
    // it uses.
    std::unique_ptr<CalendarLinkRows> view;

    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override
    {
        // The view goes before the locale is put back, so that nothing is shown or updated in
        // between.
        view.reset();
        QLocale::setDefault(saved);
    }

    // Stores the address under the link's ID and returns the link, which doesn't carry the address
    // itself. The check passes when setURL returns no error.
    CalendarLink link(int n, const QString& name, const QString& address)
    {
        EXPECT_FALSE(secrets->inner.setURL(*Url::parse(address), id(n)));
        return CalendarLink{id(n), name, std::nullopt};
    }
    // Shows the view, which starts its loop, so the draft and the statuses have to be filled in
    // before this is called.
    CalendarLinkRows& make()
    {
        CalendarLinkRows::Actions actions;
        // Applies the change to the draft and returns the result to the view, as the settings
        // would. It uses the view pointer, which is set by the time a click can get here.
        actions.edit = [this](const CalendarSettingsChange& change) {
            ++edits;
            change(draft);
            view->setSettings(draft);
        };
        actions.onAdd = [this] { ++adds; };
        actions.onEdit = [this](const CalendarLink& link) { editing.append(link); };
        actions.onRemove = [this](const CalendarLink& link) { removed.append(link); };
        view = std::make_unique<CalendarLinkRows>(feeds, secrets, actions, nullptr, clock);
        view->setSettings(draft);
        view->resize(460, view->sizeHint().height());
        view->show();
        return *view;
    }
    // Waits for the loop's next complete pass.
    void settle(int passes)
    {
        // The number is the total since the view was made, not how many more to wait for:
        // settle(2) after settle(1) waits for one pass. A failure here leaves this helper but not
        // the test that called it.
        ASSERT_TRUE(spinUntil([&] { return view->completedPasses() >= passes; })) << view->completedPasses();
    }
    // Measured from the fake clock, so an age stays exact however long the test takes; a negative
    // number gives a success in the future.
    CalendarLinkStatus succeeded(qint64 msecsBefore)
    {
        CalendarLinkStatus status;
        status.lastSuccess = clock.now().addMSecs(-msecsBefore);
        return status;
    }
    // Adds the error mark to the text, so that one comparison covers the wording and the mark of
    // each row in order.
    QStringList statusLines()
    {
        QStringList lines;
        for (CalendarLinkRow* row : view->rows())
            lines.append(row->statusLabel()->fullText() + (row->statusIsError() ? u" (error)"_s : QString()));
        return lines;
    }
};

TEST_F(CalendarLinkRowsTests, EachRowSaysHowItsLastDownloadWent)
{
    draft.calendarLinks = {
        link(1, u"<img src=x> Team & Co"_s, u"https://calendar.google.com/calendar/ical/team/basic.ics"_s),
        link(2, u"Just now"_s, u"https://example.com/a.ics"_s),
        link(3, u"A minute ago"_s, u"https://example.com/b.ics"_s),
        link(4, u"Clock set back"_s, u"https://example.com/c.ics"_s),
        link(5, u"Never fetched"_s, u"https://example.com/d.ics"_s),
        link(6, u"Not in the store"_s, u"https://example.com/e.ics"_s),
    };
    // Colours and switched-off links are kept by calendar ID, not by link ID. The third link gets
    // a colour of its own and the fifth is switched off.
    draft.calendarColorOverrides.insert(draft.calendarLinks[2].calendarID(), u"#FF9F0A"_s);
    draft.disabledCalendarLinkIDs.insert(draft.calendarLinks[4].calendarID());
    CalendarLinkStatus both = succeeded(10'000);
    both.lastError = CalendarLinkFetchError(CalendarLinkFetchError::Kind::unreachable);
    // The sixth link is left out on purpose: a link the store doesn't know must read like the
    // fifth, whose status is empty.
    feeds.statuses = {{id(1), both},
                      {id(2), succeeded(59'900)},
                      {id(3), succeeded(60'000)},
                      {id(4), succeeded(-3'600'000)},
                      {id(5), CalendarLinkStatus{}}};

    CalendarLinkRows& rows = make();
    // Before the first pass: nothing known yet. (A keyring thread that answers before the pass
    // awaits it lets the whole pass finish inside show().)
    EXPECT_EQ(rows.rows().size(), 6);
    if (rows.completedPasses() == 0) {
        EXPECT_EQ(rows.rows()[0]->statusLabel()->fullText(), u"Not updated yet"_s);
    }
    settle(1);
    EXPECT_EQ(statusLines(), (QStringList{u"Couldn't reach calendar.google.com (error)"_s, u"Updated just now"_s,
                                          u"Updated 1 min. ago"_s, u"Updated just now"_s, u"Not updated yet"_s,
                                          u"Not updated yet"_s}));
    CalendarLinkRow* team = rows.rows()[0];
    EXPECT_EQ(team->nameLabel()->fullText(), u"<img src=x> Team & Co"_s);
    // Plain text makes the label show the tag in the name as it was typed instead of reading it as
    // markup.
    EXPECT_EQ(team->nameLabel()->textFormat(), Qt::PlainText);
    // The warning depends on the host read from the secret store, so it can be checked only after
    // the first pass.
    EXPECT_TRUE(team->googleWarning()->isVisibleTo(team));
    EXPECT_FALSE(rows.rows()[1]->googleWarning()->isVisibleTo(rows.rows()[1]));
    EXPECT_EQ(team->editButton()->accessibleName(), u"Edit <img src=x> Team & Co"_s);
    EXPECT_EQ(team->removeButton()->toolTip(), u"Remove"_s);
    // Without a colour of its own the first link shows the palette's first; the third shows the
    // one set for it above.
    EXPECT_EQ(team->colorControl()->colorHex(), u"#34C759"_s);
    EXPECT_EQ(rows.rows()[2]->colorControl()->colorHex(), u"#FF9F0A"_s);
    EXPECT_FALSE(rows.rows()[4]->checkBox()->isChecked());
    EXPECT_TRUE(rows.rows()[3]->checkBox()->isChecked());
    EXPECT_EQ(secrets->prompting, 0);

    // Lets pending layout work finish, as the geometry compared next would otherwise be out of
    // date.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rows.addButton()->geometry().intersects(rows.rows().last()->geometry()));
    test::saveScreenshot(rows.grab().toImage(), u"CalendarLinkRows"_s);
    PanelStyle dark;
    dark.appearance = Appearance::standardDark();
    rows.setPalette(dark.palette(rows.palette()));
    QCoreApplication::processEvents();
    test::saveScreenshot(rows.grab().toImage(), u"CalendarLinkRows-dark"_s);
}

// A status that says what went wrong and what to do shows whole however narrow the row, a long
// host name broken where it must, in both palettes.
TEST_F(CalendarLinkRowsTests, AStatusShowsWholeInANarrowRow)
{
    draft.calendarLinks = {
        link(1, u"Department"_s,
             u"https://calendars.timetabling-and-room-bookings.faculty-of-engineering.example.edu/feeds/team.ics"_s),
        link(2, u"Locked"_s, u"https://example.com/a.ics"_s),
    };
    CalendarLinkStatus unreachable;
    unreachable.lastError = CalendarLinkFetchError(CalendarLinkFetchError::Kind::unreachable);
    CalendarLinkStatus locked;
    locked.lastError = CalendarLinkFetchError(CalendarLinkFetchError::Kind::keychainAccessNeeded);
    feeds.statuses = {{id(1), unreachable}, {id(2), locked}};
    CalendarLinkRows& rows = make();
    settle(1);
    // Makes sure the long message has arrived; the short text shown before the first pass would
    // fit at either width and prove nothing.
    ASSERT_TRUE(rows.rows()[0]->statusLabel()->fullText().startsWith(u"Couldn't reach calendars."_s));
    // Kept from before the first change, since the dark palette is built from it and the loop sets
    // both on the same view.
    const QPalette light = rows.palette();
    PanelStyle dark;
    dark.appearance = Appearance::standardDark();
    for (const bool inDark : {false, true}) {
        rows.setPalette(inDark ? dark.palette(light) : light);
        for (const int width : {460, 300}) {
            ASSERT_TRUE(rows.hasHeightForWidth());
            const auto whole = [&](const CalendarLinkRow* row) {
                return test::showsWhole(row->statusLabel(), rows, row->statusLabel()->fullText());
            };
            // As the settings pane does, the rows take the height their width needs, again as the
            // labels' new lines settle over a few turns of the event loop.
            const QList<CalendarLinkRow*> shown = rows.rows();
            // The result is ignored here because the checks below repeat the question for each row
            // and name the one that fails.
            spinUntil([&] {
                rows.resize(width, rows.heightForWidth(width));
                return std::all_of(shown.cbegin(), shown.cend(), whole);
            });
            for (CalendarLinkRow* row : shown) {
                SCOPED_TRACE(row->link().name.toStdString() + (inDark ? ", dark, " : ", light, ")
                             + std::to_string(width) + " px");
                EXPECT_TRUE(whole(row));
                // A screen reader reads the status as one text: the label's own line breaks are no
                // part of it (a host name broken in two would be read as two words).
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row->statusLabel());
                ASSERT_TRUE(accessible);
                // The text is compared with the unbroken one, so a line break put into the label
                // for display would fail here.
                EXPECT_EQ(accessible->text(QAccessible::Name), row->statusLabel()->fullText());
            }
            test::saveScreenshot(rows.grab().toImage(),
                                 u"CalendarLinkRows-LongStatus-%1%2"_s.arg(width).arg(inDark ? u"-dark"_s : QString()));
        }
    }
}

TEST_F(CalendarLinkRowsTests, TheCheckboxAndTheSwatchChangeTheDraftAndNothingElse)
{
    draft.calendarLinks = {link(1, u"Team"_s, u"https://example.com/a.ics"_s)};
    CalendarLinkRows& rows = make();
    settle(1);
    const QString calendarID = draft.calendarLinks[0].calendarID();
    // The click goes through the edit action to the draft and comes back through setSettings, so
    // both the draft and the box are checked.
    QTest::mouseClick(rows.rows()[0]->checkBox(), Qt::LeftButton);
    EXPECT_EQ(draft.disabledCalendarLinkIDs, QSet<QString>{calendarID});
    EXPECT_FALSE(rows.rows()[0]->checkBox()->isChecked());
    QTest::mouseClick(rows.rows()[0]->checkBox(), Qt::LeftButton);
    EXPECT_TRUE(draft.disabledCalendarLinkIDs.isEmpty());

    QTest::mouseClick(rows.rows()[0]->colorControl()->swatch(), Qt::LeftButton);
    CalendarColorPopover* popover = rows.rows()[0]->colorControl()->popover();
    ASSERT_TRUE(popover);
    // A link's colour can't be reset here, so the button may be absent or hidden; either passes.
    EXPECT_FALSE(popover->resetButton() && popover->resetButton()->isVisibleTo(popover));
    // The signal is sent directly, as picking by a swatch is tested with the colour control
    // itself.
    Q_EMIT popover->palettePicked(u"#BF5AF2"_s);
    EXPECT_EQ(draft.calendarColorOverrides.value(calendarID), u"#BF5AF2"_s);
    // Two clicks on the box and one colour make three.
    EXPECT_EQ(edits, 3);

    QTest::mouseClick(rows.rows()[0]->editButton(), Qt::LeftButton);
    EXPECT_EQ(editing, QList<CalendarLink>{draft.calendarLinks[0]});
    QTest::mouseClick(rows.addButton(), Qt::LeftButton);
    EXPECT_EQ(adds, 1);
    // Colour and on/off marks leave the loop as it was: no new pass started.
    EXPECT_EQ(rows.completedPasses(), 1);
    // One link, read once in the first pass.
    EXPECT_EQ(secrets->reads, 1);
}

// The name contains tags so that the question can be checked to show them as text. No pass has to
// finish first, since the question depends on the link's name and not on its address or status.
TEST_F(CalendarLinkRowsTests, RemoveAsksFirstAndCancelRemovesNothing)
{
    draft.calendarLinks = {link(1, u"<b>Team</b>"_s, u"https://example.com/a.ics"_s)};
    CalendarLinkRows& rows = make();
    const CalendarLink team = draft.calendarLinks[0];

    QTest::mouseClick(rows.rows()[0]->removeButton(), Qt::LeftButton);
    QMessageBox* dialog = rows.removalDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(rows.pendingRemoval(), team);
    EXPECT_EQ(dialog->text(), u"Remove “<b>Team</b>”?"_s);
    EXPECT_EQ(dialog->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->informativeText(),
              u"Vantory stops showing its meetings. The link is deleted from your keyring once it is safe to."_s);
    EXPECT_TRUE(test::readableConfirmation(*dialog));
    EXPECT_FALSE(test::saveScreenshot(dialog->grab().toImage(), u"remove-link-confirmation"_s).isEmpty());
    QTest::mouseClick(dialog->button(QMessageBox::Cancel), Qt::LeftButton);
    EXPECT_TRUE(removed.isEmpty());
    // Cancelling must also forget the link, or a later answer could apply to it.
    EXPECT_FALSE(rows.pendingRemoval());

    QTest::mouseClick(rows.rows()[0]->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return rows.removalDialog() != nullptr; }));
    // Fetched again because the earlier pointer belongs to the question that was cancelled.
    dialog = rows.removalDialog();
    QAbstractButton* remove = nullptr;
    for (QAbstractButton* button : dialog->buttons()) {
        // Found by its role, so the test also requires the button to be marked as destructive; the
        // label is checked separately.
        if (dialog->buttonRole(button) == QMessageBox::DestructiveRole)
            remove = button;
    }
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), u"Remove"_s);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(removed, QList<CalendarLink>{team});
    EXPECT_FALSE(rows.pendingRemoval());
}

TEST_F(CalendarLinkRowsTests, TheLoopRunsOnlyWhileShownAndStartsOverOnlyForANewListOrRequest)
{
    draft.calendarLinks = {link(1, u"Team"_s, u"https://calendar.google.com/calendar/ical/x/basic.ics"_s),
                           link(2, u"Other"_s, u"https://example.com/a.ics"_s)};
    CalendarLinkRows& rows = make();
    settle(1);
    // Two links give two address reads and two status reads, and then a single pause of ten
    // seconds is waiting on the clock.
    EXPECT_EQ(secrets->reads, 2);
    EXPECT_EQ(feeds.statusReads.size(), 2);
    EXPECT_EQ(clock.pendingDelays(), QList<qint64>{10'000});

    // Ten seconds later: statuses again, but no addresses (every read ran).
    clock.advance(10'000);
    settle(2);
    EXPECT_EQ(secrets->reads, 2);
    EXPECT_EQ(feeds.statusReads.size(), 4);

    // A deferred read keeps what was known and is read again after the pause, with every address.
    secrets->script(id(1), CalendarLinkSecretRead::deferred());
    // A new request number starts a pass at once; the clock isn't moved before the third pass is
    // awaited.
    rows.setStatusRequest(1);
    settle(3);
    // The restart reads both addresses again, which takes the count from 2 to 4.
    EXPECT_EQ(secrets->reads, 4);
    EXPECT_EQ(rows.hostsToReread(), QSet<Uuid>{id(1)});
    EXPECT_TRUE(rows.knownHosts().google.contains(id(1)));
    EXPECT_EQ(rows.knownHosts().hosts.value(id(1)), u"calendar.google.com"_s);
    // The address is gone now: its Google mark goes with the next read.
    secrets->script(id(1), CalendarLinkSecretRead::absent());
    clock.advance(10'000);
    settle(4);
    // One deferred read is enough for both addresses to be read again after the pause: 4 and 2
    // make 6.
    EXPECT_EQ(secrets->reads, 6);
    EXPECT_TRUE(rows.hostsToReread().isEmpty());
    EXPECT_FALSE(rows.knownHosts().google.contains(id(1)));
    EXPECT_FALSE(rows.rows()[0]->googleWarning()->isVisibleTo(rows.rows()[0]));

    // A colour or an on/off mark: the same list, nothing starts over.
    draft.calendarColorOverrides.insert(draft.calendarLinks[0].calendarID(), u"#FF9F0A"_s);
    draft.disabledCalendarLinkIDs.insert(draft.calendarLinks[1].calendarID());
    rows.setSettings(draft);
    // The same number as before is no new request.
    rows.setStatusRequest(1);
    // Gives a loop that had started over the chance to read, so that the unchanged count below
    // means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(secrets->reads, 6);
    // A new name: addresses first, then statuses.
    draft.calendarLinks[1].name = u"Renamed"_s;
    rows.setSettings(draft);
    settle(5);
    // The new name makes it a new list, so both addresses are read once more: 6 and 2 make 8.
    EXPECT_EQ(secrets->reads, 8);

    // Hidden: nothing waits, nothing wakes.
    rows.hide();
    EXPECT_TRUE(clock.pendingDelays().isEmpty());
    // A minute would be enough for six pauses, yet the count must stay at five passes.
    clock.advance(60'000);
    EXPECT_EQ(rows.completedPasses(), 5);
    rows.show();
    settle(6);
    // Showing the view starts over with the addresses even though the list is the same, so 8
    // becomes 10.
    EXPECT_EQ(secrets->reads, 10);
    EXPECT_EQ(secrets->prompting, 0) << "no row read ever asks the keyring to unlock";
}

TEST_F(CalendarLinkRowsTests, WithoutLinksOnlyTheAddButtonShows)
{
    CalendarLinkRows& rows = make();
    // A pass is completed, and counted, even when there is no link to read.
    settle(1);
    EXPECT_TRUE(rows.rows().isEmpty());
    EXPECT_TRUE(rows.statuses().isEmpty());
    EXPECT_EQ(rows.addButton()->text(), u"Add calendar link…"_s);
}

} // namespace
} // namespace vantory
