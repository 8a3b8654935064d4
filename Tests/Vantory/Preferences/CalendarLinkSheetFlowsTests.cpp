/*
 * Checks what happens when the sheets for adding, editing, replacing and re-storing a calendar
 * link are confirmed, and when a link is removed. The flows run against a real settings store in a
 * test world, through the controller that holds the window's draft and its open sheets. Each
 * confirmation returns an error text to show, or nothing once the settings are saved. The tests
 * then compare stored settings, draft, sheet state and requested refreshes. Failing saves are
 * provoked on disk, so the error path is the store's own.
 */
#include "PreferencesTestSupport.h"

#include "Vantory/Preferences/CalendarLinkSaving.h"
#include "Vantory/Preferences/CalendarLinkSheetFlows.h"
#include "Vantory/Settings/CalendarColorPalette.h"
#include "Vantory/Settings/CalendarLinkSheetStoreAdapter.h"

#include <gtest/gtest.h>

#include <QDir>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::PreferencesWorld;
using Kind = SettingsDraftSync::Status::Kind;

// Gives every link a fresh id and no owner email, so two links with the same name are still
// different links.
CalendarLink makeLink(const QString& name)
{
    return CalendarLink{Uuid::create(), name, std::nullopt};
}

// Owns the world, the controller and the flows of one window. A test calls open() first, as the
// pointers are empty until then.
class CalendarLinkSheetFlowsTest : public ::testing::Test {
protected:
    // A fatal assertion may leave a test while saves are blocked, so the folder is put back here,
    // before the world is destroyed. Does nothing when saves are not blocked.
    void TearDown() override { unblockSaves(); }

    // Makes the window (its controller and flows) over `initial`.
    void open(const VantorySettings& initial = {})
    {
        // The store has to exist before the services are taken and the controller is built on
        // them.
        world_.openStore(initial);
        PreferencesController::Services services = world_.services();
        // Records the id instead of downloading anything, so tests can tell which links were to be
        // refreshed, and how often.
        services.refreshCalendarLink = [this](Uuid id) -> QCoro::Task<> {
            refreshed_.append(id);
            co_return;
        };
        controller_ = std::make_unique<PreferencesController>(services, PreferencesSection::calendars, false);
        adapter_ = std::make_unique<CalendarLinkSheetStoreAdapter>(*world_.feedStore);
        // The clipboard is read when the flows ask for it, so a test may change clipboard_ after
        // opening the window.
        flows_ = std::make_unique<CalendarLinkSheetFlows>(*controller_, *adapter_, [this] { return clipboard_; });
    }

    // Saves fail for every user: a file takes the settings folder's place.
    void blockSaves()
    {
        // A fatal assertion in this helper ends the helper only, not the test that called it.
        ASSERT_TRUE(QDir().rename(world_.settingsFolder, world_.settingsFolder + u".aside"_s));
        QFile blocker(world_.settingsFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocked_ = true;
    }
    void unblockSaves()
    {
        if (!blocked_)
            return;
        // The file has to go first: the folder cannot be renamed to a name that is still taken.
        QFile::remove(world_.settingsFolder);
        QDir().rename(world_.settingsFolder + u".aside"_s, world_.settingsFolder);
        blocked_ = false;
    }

    // The refreshes asked for, once the tasks they start have ended.
    QList<Uuid> refreshes()
    {
        QCoreApplication::processEvents();
        return refreshed_;
    }

    PreferencesWorld world_;
    // Members are destroyed in reverse order, so flows_ goes before the adapter and the controller
    // it refers to, and world_ goes last.
    std::unique_ptr<PreferencesController> controller_;
    std::unique_ptr<CalendarLinkSheetStoreAdapter> adapter_;
    std::unique_ptr<CalendarLinkSheetFlows> flows_;
    QString clipboard_;
    QList<Uuid> refreshed_;
    bool blocked_ = false;
};

TEST_F(CalendarLinkSheetFlowsTest, AnAddedLinkIsSavedOnceClosesTheSheetAndIsRefreshed)
{
    open();
    controller_->setAddingCalendarLink(true);
    const CalendarLink link = makeLink(u"Team"_s);

    blockSaves();
    // The add fails here and the very same link is confirmed again later, as a user pressing the
    // button twice would do.
    const std::optional<QString> failed = flows_->confirmAdd(link, u"#0A84FF"_s);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->startsWith(
        u"Couldn't save your settings, so the calendar isn't added yet: Your settings could not be saved."_s))
        << failed->toStdString();
    EXPECT_TRUE(failed->endsWith(u" Try again, or cancel."_s));
    // The sheet stays open after a failure, which keeps the user's input for another try.
    EXPECT_TRUE(controller_->isAddingCalendarLink());
    unblockSaves();

    EXPECT_EQ(flows_->confirmAdd(link, u"#0A84FF"_s), std::nullopt);
    // Confirming a link that is already stored succeeds without adding it twice. It still asks for
    // a refresh, which is why two refreshes and a status request count of 2 are expected below.
    EXPECT_EQ(flows_->confirmAdd(link, u"#0A84FF"_s), std::nullopt);
    EXPECT_EQ(world_.settingsStore->settings().calendars.calendarLinks, QList<CalendarLink>{link});
    EXPECT_EQ(world_.settingsStore->settings().calendars.calendarColorOverrides.value(link.calendarID()), u"#0A84FF"_s);
    EXPECT_EQ(controller_->draft(), world_.settingsStore->settings());
    // The flow updates the draft along with the store; otherwise the window would show the saved
    // link as an unsaved difference.
    EXPECT_EQ(controller_->sync().status().kind(), Kind::inSync);
    EXPECT_FALSE(controller_->isAddingCalendarLink());
    EXPECT_EQ(refreshes(), (QList<Uuid>{link.id, link.id}));
    EXPECT_EQ(controller_->calendarLinkStatusRequest(), 2);
    EXPECT_EQ(flows_->savedLinkIDs(), QSet<Uuid>{link.id});
}

TEST_F(CalendarLinkSheetFlowsTest, TheAddSheetStartsWithTheClipboardsFeedAddressOnly)
{
    // A webcal address is turned into https and surrounding blanks are dropped. Plain http,
    // ordinary text and an empty clipboard leave the field empty.
    const struct {
        QString clipboard;
        QString address;
    } cases[] = {
        {u"webcal://example.com/team.ics?token=1"_s, u"https://example.com/team.ics?token=1"_s},
        {u"  https://example.com/a.ics \n"_s, u"https://example.com/a.ics"_s},
        {u"http://example.com/a.ics"_s, QString()},
        {u"Meet me at noon"_s, QString()},
        {QString(), QString()},
    };
    open();
    for (const auto& each : cases) {
        clipboard_ = each.clipboard;
        // The caller owns the model. A new one is made for each case, because the address is
        // filled in when the model is created.
        std::unique_ptr<CalendarLinkSheetModel> model(flows_->makeAddModel());
        EXPECT_EQ(model->urlText(), each.address) << each.clipboard.toStdString();
        EXPECT_TRUE(model->isAdding());
    }
}

TEST_F(CalendarLinkSheetFlowsTest, TheFirstColourOfferedSkipsTheOverridesOfTheDraftsLinks)
{
    VantorySettings initial;
    const CalendarLink green = makeLink(u"Green"_s);
    const CalendarLink bare = makeLink(u"Without override"_s);
    // The override is in lower case on purpose for this check: the offer below has to move past
    // the palette's colour all the same.
    initial.calendars.addLink(green, u"#34c759"_s);
    initial.calendars.addLink(bare, u"#0A84FF"_s);
    // The link stays but no longer claims a colour, so #0A84FF does not count as in use through
    // it.
    initial.calendars.calendarColorOverrides.remove(bare.calendarID());
    // A system calendar's override is no link colour.
    initial.calendars.calendarColorOverrides.insert(u"system-calendar"_s, u"#0A84FF"_s);
    open(initial);

    EXPECT_EQ(CalendarLinkSaving::colorsInUse(controller_->draft()), QSet<QString>{u"#34c759"_s});
    std::unique_ptr<CalendarLinkSheetModel> model(flows_->makeAddModel());
    // One palette colour is taken, so the second entry, index 1, is the first one free.
    EXPECT_EQ(model->colorHex(), CalendarColorPalette::colors().at(1));
}

TEST_F(CalendarLinkSheetFlowsTest, ChangingOnlyTheColourSavesAndClosesWithoutARefresh)
{
    VantorySettings initial;
    CalendarLink link = makeLink(u"Team"_s);
    initial.calendars.addLink(link, u"#0A84FF"_s);
    open(initial);
    controller_->setEditingCalendarLink(link);
    std::unique_ptr<CalendarLinkSheetModel> model(flows_->makeEditModel(link));
    EXPECT_EQ(model->colorHex(), u"#0A84FF"_s);

    // The name changes along with the colour while the id stays the same. Only a new id stands for
    // a new address, so there is nothing to download.
    link.name = u"Team (shared)"_s;
    // The last argument names the link being replaced; nothing there means that the link is edited
    // under its own id.
    EXPECT_EQ(flows_->confirmEdit(link, u"#FF9500"_s, std::nullopt), std::nullopt);
    const CalendarSettings& saved = world_.settingsStore->settings().calendars;
    EXPECT_EQ(saved.calendarLinks, QList<CalendarLink>{link});
    EXPECT_EQ(saved.calendarColorOverrides.value(link.calendarID()), u"#FF9500"_s);
    EXPECT_EQ(controller_->editingCalendarLink(), std::nullopt);
    // Name and colour go into one save, so the change is announced once.
    EXPECT_EQ(world_.settingsChangedCalls, 1);
    EXPECT_TRUE(refreshes().isEmpty());
}

TEST_F(CalendarLinkSheetFlowsTest, ReplacingADisabledLinksAddressKeepsItOffMovesItsColourAndRefreshesNothing)
{
    VantorySettings initial;
    const CalendarLink first = makeLink(u"First"_s);
    const CalendarLink old = makeLink(u"Old"_s);
    const CalendarLink last = makeLink(u"Last"_s);
    // A link on either side of the replaced one shows whether the replacement takes its place in
    // the list or is appended.
    for (const CalendarLink& link : {first, old, last})
        initial.calendars.addLink(link, u"#0A84FF"_s);
    initial.calendars.setCalendarLink(old.calendarID(), false);
    // Ids of hidden meetings begin with the calendar's id, so they belong to one link and its
    // feed.
    initial.dismissedMeetingIDs = {old.calendarID() + u":UID-1"_s};
    open(initial);

    const CalendarLink replacement = makeLink(u"New"_s);
    // The new link inherits the position and the disabled state of the old one but brings its own
    // colour. The old link's override must not be left behind, since no link would own it any
    // more.
    EXPECT_EQ(flows_->confirmEdit(replacement, u"#AF52DE"_s, old.id), std::nullopt);
    const VantorySettings& saved = world_.settingsStore->settings();
    EXPECT_EQ(saved.calendars.calendarLinks, (QList<CalendarLink>{first, replacement, last}));
    EXPECT_FALSE(saved.calendars.isCalendarLinkEnabled(replacement.calendarID()));
    EXPECT_FALSE(saved.calendars.calendarColorOverrides.contains(old.calendarID()));
    EXPECT_EQ(saved.calendars.calendarColorOverrides.value(replacement.calendarID()), u"#AF52DE"_s);
    // Another feed: the hidden meetings of the old one stay where they were.
    EXPECT_EQ(saved.dismissedMeetingIDs, initial.dismissedMeetingIDs);
    EXPECT_TRUE(refreshes().isEmpty());

    // An enabled link is refreshed under its new id.
    const CalendarLink again = makeLink(u"Newer"_s);
    EXPECT_EQ(flows_->confirmEdit(again, u"#AF52DE"_s, first.id), std::nullopt);
    // The list still holds every request since the start, so this also shows that the disabled
    // replacement asked for none.
    EXPECT_EQ(refreshes(), QList<Uuid>{again.id});
}

TEST_F(CalendarLinkSheetFlowsTest, AReStoredLinkKeepsItsPlaceColourAndHiddenMeetingsUnderTheNewId)
{
    VantorySettings initial;
    const CalendarLink coloured = makeLink(u"Coloured"_s);
    const CalendarLink bare = makeLink(u"Bare"_s);
    initial.calendars.addLink(coloured, u"#FF2D55"_s);
    initial.calendars.addLink(bare, u"#0A84FF"_s);
    initial.calendars.calendarColorOverrides.remove(bare.calendarID());
    initial.dismissedMeetingIDs = {coloured.calendarID() + u":UID-1"_s, u"system:UID-2"_s};
    open(initial);
    controller_->setEditingCalendarLink(coloured);

    // Re-storing keeps name and owner and changes only the id, in contrast to replacing, where the
    // link leads to another feed.
    const CalendarLink restored{Uuid::create(), coloured.name, coloured.ownerEmail};
    EXPECT_EQ(flows_->reStore(coloured.id, restored), std::nullopt);
    const CalendarLink restoredBare{Uuid::create(), bare.name, bare.ownerEmail};
    // The second call works on the settings saved by the first, so both links must end up in their
    // old order.
    EXPECT_EQ(flows_->reStore(bare.id, restoredBare), std::nullopt);

    const VantorySettings& saved = world_.settingsStore->settings();
    EXPECT_EQ(saved.calendars.calendarLinks, (QList<CalendarLink>{restored, restoredBare}));
    EXPECT_EQ(saved.calendars.calendarColorOverrides.value(restored.calendarID()), u"#FF2D55"_s);
    // A link that had no override receives one from the palette when it is re-stored.
    EXPECT_EQ(saved.calendars.calendarColorOverrides.value(restoredBare.calendarID()), u"#34C759"_s);
    // The feed is the same, so its hidden meetings stay hidden: the part before ":UID-1" changes
    // to the new calendar id. An id of another calendar is left alone.
    EXPECT_EQ(saved.dismissedMeetingIDs, (QSet<QString>{restored.calendarID() + u":UID-1"_s, u"system:UID-2"_s}));
    // The sheet stays open and nothing is refreshed here.
    EXPECT_EQ(controller_->editingCalendarLink(), coloured);
    EXPECT_TRUE(refreshes().isEmpty());
    EXPECT_EQ(world_.settingsChangedCalls, 2);
}

TEST_F(CalendarLinkSheetFlowsTest, EveryFailureLeavesTheSettingsAndTheSheetAsTheyWere)
{
    VantorySettings initial;
    const CalendarLink link = makeLink(u"Team"_s);
    initial.calendars.addLink(link, u"#0A84FF"_s);
    open(initial);
    // Never added to the settings, so any flow that looks for it finds it removed.
    const CalendarLink gone = makeLink(u"Gone"_s);
    const CalendarLink next = makeLink(u"Next"_s);
    const QString reason = u"Your settings could not be saved."_s;

    // Each case pairs a confirmation with the start and end of its message. The lambdas only run
    // in the loop below, after saves have been blocked where the case needs that.
    const struct {
        const char* name;
        bool blocked;
        std::function<std::optional<QString>()> confirm;
        QString expectedStart;
        QString expectedEnd;
    } cases[] = {
        {"add fails", true, [&] { return flows_->confirmAdd(next, u"#0A84FF"_s); },
         u"Couldn't save your settings, so the calendar isn't added yet: "_s + reason, u" Try again, or cancel."_s},
        {"edited link gone", false, [&] { return flows_->confirmEdit(gone, u"#0A84FF"_s, std::nullopt); },
         u"This calendar was removed, so there is nothing to change. Cancel to close."_s, QString()},
        {"edit fails", true, [&] { return flows_->confirmEdit(link, u"#FF9500"_s, std::nullopt); },
         u"Couldn't save your settings, so the change isn't saved yet: "_s + reason, u" Try again, or cancel."_s},
        {"replaced link gone", false, [&] { return flows_->confirmEdit(next, u"#0A84FF"_s, gone.id); },
         u"This calendar was removed, so there is nothing to replace. Cancel, then add the link again."_s, QString()},
        {"replace fails", true, [&] { return flows_->confirmEdit(next, u"#0A84FF"_s, link.id); },
         u"Couldn't save your settings, so the link isn't replaced yet: "_s + reason, u" Try again, or cancel."_s},
        {"re-stored link gone", false, [&] { return flows_->reStore(gone.id, next); }, u"the calendar was removed"_s,
         QString()},
        {"re-store fails", true, [&] { return flows_->reStore(link.id, next); },
         u"your settings couldn't be saved: "_s + reason, QString()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Both sheets are marked open for each case, so one pair of checks shows that no failure
        // closes either of them.
        controller_->setAddingCalendarLink(true);
        controller_->setEditingCalendarLink(link);
        // A copy, taken to show that a failed save leaves neither the draft nor its status
        // changed.
        const SettingsDraftSync syncBefore = controller_->sync();
        if (each.blocked)
            blockSaves();
        const std::optional<QString> error = each.confirm();
        // Unblocked before the first assertion, so a failure there cannot leave the folder out of
        // its place.
        unblockSaves();
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->startsWith(each.expectedStart)) << error->toStdString();
        // An empty expected end matches any message, so the cases without one are held to their
        // start here.
        EXPECT_TRUE(error->endsWith(each.expectedEnd)) << error->toStdString();
        // With a failed save the store's own details may stand between start and end. Without one
        // the message is fixed and must match as a whole.
        if (!each.blocked) {
            EXPECT_EQ(*error, each.expectedStart);
        }
        EXPECT_EQ(controller_->sync(), syncBefore);
        EXPECT_EQ(world_.settingsStore->settings(), initial);
        EXPECT_TRUE(controller_->isAddingCalendarLink());
        EXPECT_EQ(controller_->editingCalendarLink(), link);
    }
    // The settings-changed callback belongs to successful saves, so after seven failures it must
    // not have run.
    EXPECT_EQ(world_.settingsChangedCalls, 0);
    EXPECT_TRUE(refreshes().isEmpty());
}

TEST_F(CalendarLinkSheetFlowsTest, RemovingALinkSavesAndCleansUpEvenWhenThereIsNothingToSave)
{
    VantorySettings initial;
    const CalendarLink kept = makeLink(u"Kept"_s);
    const CalendarLink removed = makeLink(u"Removed"_s);
    initial.calendars.addLink(kept, u"#0A84FF"_s);
    initial.calendars.addLink(removed, u"#FF9500"_s);
    // Disabled first, so that removing the link also has to clear its id from the list of disabled
    // links.
    initial.calendars.setCalendarLink(removed.calendarID(), false);
    open(initial);
    const CalendarLink stray = makeLink(u"Stray"_s);
    // All three links get a stored address, also the stray one, which the settings never name.
    for (const CalendarLink& link : {kept, removed, stray})
        ASSERT_EQ(world_.secrets->setURL(*Url::parse(u"https://example.com/"_s + link.name), link.id), std::nullopt);

    controller_->removeCalendarLink(removed);
    const CalendarSettings& saved = world_.settingsStore->settings().calendars;
    EXPECT_EQ(saved.calendarLinks, QList<CalendarLink>{kept});
    EXPECT_FALSE(saved.calendarColorOverrides.contains(removed.calendarID()));
    EXPECT_TRUE(saved.disabledCalendarLinkIDs.isEmpty());
    EXPECT_EQ(controller_->draft(), world_.settingsStore->settings());
    // The addresses are cleaned up in the background after the save, hence the wait. The stray one
    // goes too: whatever the settings no longer name is dropped, not just the link removed.
    EXPECT_TRUE(test::waitFor([&] { return world_.secrets->allIDs().ids == QSet<Uuid>{kept.id}; }));

    // A link the draft does not hold: nothing to save, yet a clean-up runs.
    ASSERT_EQ(world_.secrets->setURL(*Url::parse(u"https://example.com/stray"_s), stray.id), std::nullopt);
    // Compared with the count after the call to show that no further save was announced.
    const int calls = world_.settingsChangedCalls;
    controller_->removeCalendarLink(stray);
    EXPECT_EQ(world_.settingsChangedCalls, calls);
    // The stray address was stored again just above, so it can only disappear through a new
    // clean-up, not the earlier one.
    EXPECT_TRUE(test::waitFor([&] { return world_.secrets->allIDs().ids == QSet<Uuid>{kept.id}; }));
}

} // namespace
} // namespace vantory
