/*
 * Walks a SettingsDraftSync through edits, save results and outside store changes, and checks the
 * draft, the stored record, the patterns text and the status along the way. An edit returns an
 * Effect that may carry a record to save; the tests then report the result themselves through
 * saveSucceeded or saveFailed. The status is in sync once draft and stored record are equal,
 * whether through a save, an edit back or a store change. The patterns text is separate state, so
 * typed spacing survives while the draft holds only the parsed list.
 */
#include "SettingsCore/Storage/SettingsDraftSync.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using Status = SettingsDraftSync::Status;
using Effect = SettingsDraftSync::Effect;

// Returns a fresh, equal record on each call, so tests can change one copy and compare with
// another. The two patterns make sure the joined text contains a line break.
VantorySettings base()
{
    VantorySettings s;
    s.general.manualTimeZoneIdentifier = QStringLiteral("Europe/Berlin");
    s.calendars.ignoredTitlePatterns = {QStringLiteral("Focus time"), QStringLiteral("Lunch")};
    return s;
}

TEST(SettingsDraftSyncTest, StartsInSyncWithThePatternsOneALine)
{
    const SettingsDraftSync sync(base());
    EXPECT_EQ(sync.draft(), base());
    EXPECT_EQ(sync.stored(), base());
    EXPECT_EQ(sync.ignoredPatternsText(), QStringLiteral("Focus time\nLunch"));
    EXPECT_EQ(sync.status(), Status::inSync());
    EXPECT_EQ(sync.saveError(), std::nullopt);
    EXPECT_EQ(SettingsDraftSync(VantorySettings()).ignoredPatternsText(), QString());
}

TEST(SettingsDraftSyncTest, ParsesOnePatternPerLine)
{
    // In the second case the outer blanks and the empty lines go, but the double space inside
    // "Focus  time" stays. Case is kept and repeats are not merged, so lunch, Lunch, lunch remain
    // three patterns in their order.
    const struct {
        QString text;
        QStringList patterns;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("  Focus  time\t\r\n\r\n \t \nlunch\nLunch\nlunch"),
         {QStringLiteral("Focus  time"), QStringLiteral("lunch"), QStringLiteral("Lunch"), QStringLiteral("lunch")}},
        // Every line break of the Unicode line-ending set splits.
        {QStringLiteral("a\vb\fc\rd") + QChar(0x85) + u'e' + QChar(0x2028) + u'f' + QChar(0x2029) + u'g',
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"),
          QStringLiteral("f"), QStringLiteral("g")}},
        // Unicode spaces are trimmed; a zero-width space is no space and stays.
        {QChar(0x00A0) + QStringLiteral("Stand-up") + QChar(0x3000) + u'\n' + QChar(0x200B),
         {QStringLiteral("Stand-up"), QString(QChar(0x200B))}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsDraftSync::parseIgnoredPatterns(c.text), c.patterns) << c.text.toStdString();
}

TEST(SettingsDraftSyncTest, EditsAskForAnImmediateSave)
{
    SettingsDraftSync sync(base());
    VantorySettings edited = base();
    edited.general.use24HourClock = true;

    // The effect only asks for a save and carries the whole record to write. The stored record
    // does not move until saveSucceeded is called, so the status stays at editing until then.
    EXPECT_EQ(sync.draftEdited(edited), Effect::save(edited));
    EXPECT_EQ(sync.status(), Status::editing());
    // The same record again: nothing new to save.
    EXPECT_EQ(sync.draftEdited(edited), Effect::none());

    sync.saveSucceeded(edited);
    EXPECT_EQ(sync.stored(), edited);
    EXPECT_EQ(sync.status(), Status::inSync());

    // Editing back to what is stored needs no save.
    VantorySettings again = edited;
    again.general.daysAhead = 9;
    EXPECT_EQ(sync.draftEdited(again), Effect::save(again));
    EXPECT_EQ(sync.draftEdited(edited), Effect::none());
    EXPECT_EQ(sync.status(), Status::inSync());
}

TEST(SettingsDraftSyncTest, AFailedSaveShowsItsMessageAndTheNextEditRetries)
{
    SettingsDraftSync sync(base());
    VantorySettings edited = base();
    edited.menuBar.titleMaxLength = 40;
    // Makes sure a save was really asked for before the test reports that it failed.
    ASSERT_TRUE(sync.draftEdited(edited).isSave());

    sync.saveFailed(QStringLiteral("Disk full"));
    EXPECT_EQ(sync.status(), Status::saveFailed(QStringLiteral("Disk full")));
    EXPECT_EQ(sync.saveError(), QStringLiteral("Disk full"));
    // A failed save leaves the draft alone, so the user's change is not lost and can be saved
    // later.
    EXPECT_EQ(sync.draft(), edited);

    // An edit that changes nothing keeps the failure on screen.
    EXPECT_EQ(sync.draftEdited(edited), Effect::none());
    EXPECT_EQ(sync.saveError(), QStringLiteral("Disk full"));

    VantorySettings next = edited;
    next.menuBar.showJoinButton = false;
    // The retry carries the full draft: titleMaxLength 40 from the failed save and the new
    // showJoinButton value together.
    const Effect retry = sync.draftEdited(next);
    ASSERT_TRUE(retry.isSave());
    EXPECT_EQ(retry.record(), next);
    // Asking for a new save replaces the failure status, so the old message is gone before the
    // result is known.
    EXPECT_EQ(sync.status(), Status::editing());
}

TEST(SettingsDraftSyncTest, PatternsEditorKeepsTheTextAsTyped)
{
    SettingsDraftSync sync(base());
    // This parses to the same two patterns as the base record, so no save is needed, yet the
    // editor must keep the extra blanks and lines. Writing the joined patterns back would change
    // the text under the user's cursor.
    const QString sameWithSpacing = QStringLiteral("Focus time  \n\n  Lunch\n");
    EXPECT_EQ(sync.ignoredPatternsEdited(sameWithSpacing), Effect::none());
    EXPECT_EQ(sync.ignoredPatternsText(), sameWithSpacing);
    EXPECT_EQ(sync.status(), Status::inSync());

    VantorySettings expected = base();
    expected.calendars.ignoredTitlePatterns.append(QStringLiteral("1:1"));
    // The typed text ends in a line break, so appending "1:1" makes a third line and with it a
    // third pattern.
    EXPECT_EQ(sync.ignoredPatternsEdited(sameWithSpacing + QStringLiteral("1:1")), Effect::save(expected));
    EXPECT_EQ(sync.ignoredPatternsText(), sameWithSpacing + QStringLiteral("1:1"));

    // Other controls leave the typed text alone.
    VantorySettings other = expected;
    other.general.launchAtLogin = true;
    sync.draftEdited(other);
    EXPECT_EQ(sync.ignoredPatternsText(), sameWithSpacing + QStringLiteral("1:1"));
}

TEST(SettingsDraftSyncTest, ChangesFromElsewhereAreRebasedSectionBySection)
{
    // The user changes the menu bar and notifications, the other writer notifications and the
    // dismissed meetings. Notifications is thus the one section both have touched.
    VantorySettings userEdit = base();
    userEdit.menuBar.iconStyle = MenuBarIconStyle::monochrome;
    userEdit.notifications.snoozeMinutes = 10;

    VantorySettings fromElsewhere = base();
    fromElsewhere.notifications.stackTipDismissed = true;
    fromElsewhere.dismissedMeetingIDs = {QStringLiteral("m1")};

    for (const bool failedBefore : {false, true}) {
        SCOPED_TRACE(failedBefore ? "after a failed save" : "while editing");
        SettingsDraftSync sync(base());
        sync.draftEdited(userEdit);
        if (failedBefore)
            sync.saveFailed(QStringLiteral("No space"));

        sync.storeChanged(fromElsewhere);
        // The stored side takes the incoming record exactly as it is; only the draft is merged.
        EXPECT_EQ(sync.stored(), fromElsewhere);
        // The user's sections win whole, also over the other writer's change in them.
        EXPECT_EQ(sync.draft().menuBar, userEdit.menuBar);
        // Merging works on whole sections, not single fields: the draft keeps the user's snooze
        // time of 10 but not the other writer's stackTipDismissed.
        EXPECT_EQ(sync.draft().notifications, userEdit.notifications);
        EXPECT_EQ(sync.draft().dismissedMeetingIDs, fromElsewhere.dismissedMeetingIDs);
        // A store change that leaves the draft different does not count as a successful save, so
        // an earlier error message stays.
        EXPECT_EQ(sync.status(), failedBefore ? Status::saveFailed(QStringLiteral("No space")) : Status::editing());
    }
}

TEST(SettingsDraftSyncTest, StoreChangesThatNeedNoRebase)
{
    VantorySettings userEdit = base();
    userEdit.general.daysBack = 3;

    // A record equal to the stored one changes nothing, even while the draft differs.
    SettingsDraftSync sync(base());
    sync.draftEdited(userEdit);
    sync.saveFailed(QStringLiteral("x"));
    // Comparing with a full copy covers the status, the error and the patterns text in one step.
    const SettingsDraftSync before = sync;
    sync.storeChanged(base());
    EXPECT_EQ(sync, before);

    // The store catching up with the draft brings it back in sync.
    sync.storeChanged(userEdit);
    // The earlier failure is cleared too, although saveSucceeded was never called, because the
    // store now holds the draft.
    EXPECT_EQ(sync.draft(), userEdit);
    EXPECT_EQ(sync.status(), Status::inSync());
}

TEST(SettingsDraftSyncTest, StoreChangesRewriteThePatternsTextOnlyWhenThePatternsChanged)
{
    SettingsDraftSync sync(base());
    const QString typed = QStringLiteral("Focus time\n\n Lunch ");
    // The text differs from the joined patterns but parses to the same list, so a rewrite would be
    // visible in the checks below.
    sync.ignoredPatternsEdited(typed);

    VantorySettings unrelated = base();
    unrelated.general.launchAtLogin = true;
    sync.storeChanged(unrelated);
    EXPECT_EQ(sync.ignoredPatternsText(), typed);

    VantorySettings patternsChanged = unrelated;
    patternsChanged.calendars.ignoredTitlePatterns = {QStringLiteral("Gym")};
    sync.storeChanged(patternsChanged);
    // Once the patterns themselves change, the typed text no longer matches them and is replaced
    // by the new list.
    EXPECT_EQ(sync.ignoredPatternsText(), QStringLiteral("Gym"));
}

TEST(SettingsDraftSyncTest, ALateSaveAndDiscarding)
{
    SettingsDraftSync sync(base());
    VantorySettings first = base();
    first.general.daysAhead = 2;
    VantorySettings second = first;
    second.general.daysAhead = 3;
    second.calendars.ignoredTitlePatterns = {QStringLiteral("x")};
    sync.draftEdited(first);
    sync.ignoredPatternsEdited(QStringLiteral("x"));
    sync.draftEdited(second);

    // The finished save carries the older record with daysAhead 2 while the draft is already at 3.
    // Only the stored side moves to it, and the newer edit must survive.
    sync.saveSucceeded(first);
    EXPECT_EQ(sync.stored(), first);
    EXPECT_EQ(sync.status(), Status::editing());

    sync.discardDraft();
    // Discarding goes back to the last stored record, daysAhead 2, and not to the record the test
    // started with.
    EXPECT_EQ(sync.draft(), first);
    // The text is rebuilt from the stored patterns, otherwise the editor would still show the
    // discarded "x".
    EXPECT_EQ(sync.ignoredPatternsText(), QStringLiteral("Focus time\nLunch"));
    EXPECT_EQ(sync.status(), Status::inSync());
}

TEST(SettingsDraftSyncTest, RebaseCoversEveryMemberOfTheRecord)
{
    // The list is compared in order. A new member of VantorySettings needs an entry here and a
    // changed value in the record below, or its rebasing goes untested.
    EXPECT_EQ(SettingsDraftSync::rebasedPropertyNames(),
              (QStringList{QStringLiteral("general"), QStringLiteral("calendars"), QStringLiteral("meetingApps"),
                           QStringLiteral("shortcuts"), QStringLiteral("notifications"), QStringLiteral("menuBar"),
                           QStringLiteral("bookmarks"), QStringLiteral("dismissedMeetingIDs")}));

    // A draft that changed every member keeps them all: no member is missing from the table.
    VantorySettings changed = base();
    changed.general.daysAhead = 1;
    changed.calendars.mergeDuplicateEvents = false;
    changed.meetingApps.customCreateMeetingURL = QStringLiteral("https://example.com");
    changed.shortcuts.createMeeting = QStringLiteral("cmd+n");
    changed.notifications.enabled = false;
    changed.menuBar.showsWeekdayInIcon = true;
    changed.bookmarks = {{QStringLiteral("1"), QStringLiteral("Room"), QStringLiteral("https://room")}};
    changed.dismissedMeetingIDs = {QStringLiteral("m")};
    VantorySettings onto = base();
    onto.general.use24HourClock = true;
    // The arguments are the draft, the record it was based on and the new stored record. Every
    // member of the draft differs from the old base, so all are kept, and the new use24HourClock
    // value is lost with the rest of its section.
    EXPECT_EQ(SettingsDraftSync::rebase(changed, base(), onto), changed);
    // A draft without changes of its own takes over the new record completely.
    EXPECT_EQ(SettingsDraftSync::rebase(base(), base(), onto), onto);
}

} // namespace
} // namespace vantory
