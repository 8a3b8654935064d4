/*
 * Drives HotkeyRegistrations against a fake window system and checks which grabs and releases it
 * asks for, in which order, and what status each action ends with. The fixture hands the current
 * ShortcutSettings and the fake's callbacks to the object under test, which remembers between
 * calls what it holds and what was refused. A test edits the settings or the fake first and then
 * calls sync or resume to make the change count. takeCalls empties the log, so a comparison covers
 * just the latest calls. Further tests cover action identifiers, sections, failure messages and
 * the model's change signals.
 */
#include "SettingsCore/Shortcuts/HotkeyRegistrations.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "SettingsCore/Shortcuts/ShortcutPlacement.h"
#include "SettingsCore/Shortcuts/ShortcutSyntax.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace vantory;

namespace {

// Listed in the order in which actions claim shortcuts: when two share the same keys, the earlier
// one owns them.
constexpr auto toggle = HotkeyAction::togglePopover;
constexpr auto join = HotkeyAction::joinNextMeeting;
constexpr auto create = HotkeyAction::createMeeting;
constexpr auto clipboard = HotkeyAction::openClipboardLink;

ShortcutComponents parsed(const char* text)
{
    const auto components = ShortcutSyntax::parse(QString::fromUtf8(text));
    // An expectation, not an assertion, because fatal assertions cannot be used in a function that
    // returns a value. The fallback below lets the test carry on after the report.
    EXPECT_TRUE(components) << text;
    return components.value_or(ShortcutComponents{});
}

// Stands in for the window system: logs every call in order and refuses the shortcuts listed in
// `taken` (as their normalised descriptions).
class FakeHotkeySystem {
public:
    QStringList calls;
    QStringList taken;
    // What a refusal says: another program holds the shortcut, unless the test says otherwise.
    HotkeyRegistrationFailure refusal = HotkeyRegistrationFailure::unavailable();

    HotkeyRegistrations::RegisterHotkey registerHotkey()
    {
        // Reads taken and refusal at the moment of the call, so a test can change them between
        // syncs. The captured pointer requires the fake to outlive the function.
        return [this](HotkeyAction action, const ShortcutComponents& components) {
            // The description is in lower case but keeps the order of the modifiers as typed, so
            // Shift+Cmd+J becomes shift+cmd+j. An entry in taken has to use the same order as the
            // setting, or it will not match.
            const QString shortcut = components.normalizedDescription();
            calls.append(QStringLiteral("register %1 %2").arg(rawValue(action), shortcut));
            return taken.contains(shortcut) ? std::optional(refusal) : std::nullopt;
        };
    }

    HotkeyRegistrations::UnregisterHotkey unregisterHotkey()
    {
        return [this](HotkeyAction action) { calls.append(QStringLiteral("unregister ") + rawValue(action)); };
    }

    // The calls made since the last look.
    QStringList takeCalls() { return std::exchange(calls, {}); }
};

class HotkeyRegistrationsTests : public ::testing::Test {
protected:
    void sync() { registrations.sync(shortcuts, system.registerHotkey(), system.unregisterHotkey()); }
    void resume() { registrations.resume(shortcuts, system.registerHotkey(), system.unregisterHotkey()); }
    void suspend() { registrations.suspend(system.unregisterHotkey()); }
    void unregisterAll() { registrations.unregisterAll(system.unregisterHotkey()); }

    FakeHotkeySystem system;
    ShortcutSettings shortcuts; // cmd+shift+o, cmd+shift+j, nothing, nothing
    HotkeyRegistrations registrations;
};

} // namespace

// One long script in which each step starts from the grabs left by the step before, so the steps
// cannot be reordered.
TEST_F(HotkeyRegistrationsTests, ScriptedSettingsChangesMakeTheseCallsInThisOrder)
{
    sync();
    EXPECT_EQ(system.takeCalls(),
              (QStringList{"register togglePopover cmd+shift+o", "register joinNextMeeting cmd+shift+j"}));
    EXPECT_EQ(registrations.status(toggle), HotkeyRegistrationStatus::registered(parsed("cmd+shift+o")));
    EXPECT_EQ(registrations.status(create), HotkeyRegistrationStatus::unset());

    // Nothing changed: nothing to do.
    sync();
    EXPECT_EQ(system.takeCalls(), QStringList{});

    // A swap releases both before grabbing either.
    std::swap(shortcuts.togglePopover, shortcuts.joinNextMeeting);
    // Toggle wants the keys that join still holds and the other way round, so grabbing before both
    // are released would clash.
    sync();
    EXPECT_EQ(system.takeCalls(),
              (QStringList{"unregister togglePopover", "unregister joinNextMeeting",
                           "register togglePopover cmd+shift+j", "register joinNextMeeting cmd+shift+o"}));

    // The same keys in another order belong to the earlier action; the later one never asks.
    shortcuts.createMeeting = QStringLiteral("Shift+Cmd+J");
    // After the swap cmd+shift+j belongs to toggle, so createMeeting fails as its duplicate
    // without reaching the system.
    sync();
    EXPECT_EQ(system.takeCalls(), QStringList{});
    const HotkeyRegistrationStatus duplicate = registrations.status(create);
    EXPECT_EQ(duplicate,
              HotkeyRegistrationStatus::failed(parsed("shift+cmd+j"), HotkeyRegistrationFailure::duplicate(toggle)));
    EXPECT_EQ(duplicate.problemMessage(),
              QStringLiteral("Shortcut unavailable: already used by \u201CShow or hide Vantory\u201D"));

    // Respelling a registered shortcut keeps the grab and the components it was made with.
    shortcuts.togglePopover = QStringLiteral("shift+cmd+j");
    sync();
    EXPECT_EQ(system.takeCalls(), QStringList{});
    EXPECT_EQ(registrations.status(toggle), HotkeyRegistrationStatus::registered(parsed("cmd+shift+j")));

    // No usable text: released and unset.
    shortcuts.joinNextMeeting = QStringLiteral("cmd+space");
    // cmd+space is not empty, yet it ends as unset and not as failed, so no problem is reported
    // for it.
    sync();
    EXPECT_EQ(system.takeCalls(), QStringList{"unregister joinNextMeeting"});
    EXPECT_EQ(registrations.status(join), HotkeyRegistrationStatus::unset());

    // Refused by the system, then asked again on every sync until it works.
    system.taken = QStringList{"ctrl+option+v"};
    shortcuts.openClipboardLink = QStringLiteral("ctrl+option+v");
    sync();
    EXPECT_EQ(system.takeCalls(), QStringList{"register openClipboardLink ctrl+option+v"});
    const HotkeyRegistrationStatus refused = registrations.status(clipboard);
    EXPECT_EQ(refused,
              HotkeyRegistrationStatus::failed(parsed("ctrl+option+v"), HotkeyRegistrationFailure::unavailable()));
    EXPECT_EQ(refused.problemMessage(), QStringLiteral("Shortcut unavailable: another app or the system is using it"));
    EXPECT_FALSE(refused.isRegistered());
    EXPECT_EQ(refused.shortcut(), parsed("ctrl+option+v"));

    system.taken.clear();
    // The settings are the same as before and just the fake's answer has changed, so skipping a
    // sync with unchanged settings would leave the action refused for good.
    sync();
    EXPECT_EQ(system.takeCalls(), QStringList{"register openClipboardLink ctrl+option+v"});
    EXPECT_TRUE(registrations.status(clipboard).isRegistered());

    // The owner gives the shortcut up: the duplicate takes it over in the same sync.
    shortcuts.togglePopover.clear();
    // createMeeting still holds the text from the earlier step; its own spelling, shift+cmd+j, is
    // what gets registered once toggle has released the keys.
    sync();
    EXPECT_EQ(system.takeCalls(), (QStringList{"unregister togglePopover", "register createMeeting shift+cmd+j"}));
    EXPECT_EQ(registrations.status(toggle), HotkeyRegistrationStatus::unset());
    EXPECT_EQ(registrations.status(create), HotkeyRegistrationStatus::registered(parsed("shift+cmd+j")));
}

TEST_F(HotkeyRegistrationsTests, ARegisteredActionThatBecomesADuplicateIsReleased)
{
    shortcuts.createMeeting = QStringLiteral("ctrl+k");
    sync();
    system.takeCalls();

    // These are toggle's keys in another order. No new grab is made, but the old one on ctrl+k
    // must still go, or those keys would stay taken for a setting that no longer names them.
    shortcuts.createMeeting = QStringLiteral("shift+cmd+o");
    sync();
    EXPECT_EQ(system.takeCalls(), QStringList{"unregister createMeeting"});
    EXPECT_EQ(registrations.status(create).failure(), HotkeyRegistrationFailure::duplicate(toggle));
}

// A session that gives no application global keys refuses every shortcut alike: the rows say that,
// not that another program holds them.
TEST_F(HotkeyRegistrationsTests, ARefusalKeepsItsReasonAndEachReasonReadsAsWhatHappened)
{
    system.taken = QStringList{"cmd+shift+o", "cmd+shift+j"};
    system.refusal = HotkeyRegistrationFailure::sessionWithoutGlobalShortcuts();
    sync();
    for (const HotkeyAction action : {toggle, join}) {
        EXPECT_EQ(registrations.status(action).failure(), HotkeyRegistrationFailure::sessionWithoutGlobalShortcuts());
        EXPECT_EQ(registrations.status(action).problemMessage(),
                  QStringLiteral("Shortcut unavailable: this desktop session doesn't allow global shortcuts"));
    }

    const struct {
        const char* name;
        HotkeyRegistrationFailure failure;
        QString message;
    } cases[] = {
        {"held elsewhere", HotkeyRegistrationFailure::unavailable(),
         QStringLiteral("Shortcut unavailable: another app or the system is using it")},
        {"no global shortcuts", HotkeyRegistrationFailure::sessionWithoutGlobalShortcuts(),
         QStringLiteral("Shortcut unavailable: this desktop session doesn't allow global shortcuts")},
        {"duplicate", HotkeyRegistrationFailure::duplicate(join),
         QStringLiteral("Shortcut unavailable: already used by \u201CJoin next meeting\u201D")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HotkeyRegistrationStatus::failed(parsed("ctrl+k"), c.failure).problemMessage(), c.message);
    }
    EXPECT_NE(HotkeyRegistrationFailure::unavailable(), HotkeyRegistrationFailure::sessionWithoutGlobalShortcuts());
}

// Only a refusal for the session's sake says that the session refuses global shortcuts; a
// shortcut held elsewhere says nothing of it, nor does a session where no shortcut is refused.
TEST_F(HotkeyRegistrationsTests, TheSessionRefusesGlobalShortcutsWhenARefusalSaysSo)
{
    // In the first case the reason is set but taken is empty, so the fake never returns it and the
    // answer must be false.
    const struct {
        const char* name;
        QStringList taken;
        HotkeyRegistrationFailure refusal;
        bool refused;
    } cases[] = {
        {"nothing refused", {}, HotkeyRegistrationFailure::sessionWithoutGlobalShortcuts(), false},
        {"held elsewhere", {"cmd+shift+j"}, HotkeyRegistrationFailure::unavailable(), false},
        {"one refused by the session",
         {"cmd+shift+j"},
         HotkeyRegistrationFailure::sessionWithoutGlobalShortcuts(),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty record. The first case grants cmd+shift+j, and a granted
        // shortcut is not asked for again, so without the reset the later refusals would never
        // happen.
        registrations = HotkeyRegistrations();
        system.taken = c.taken;
        system.refusal = c.refusal;
        sync();
        EXPECT_EQ(registrations.sessionRefusesGlobalShortcuts(), c.refused);
    }
}

TEST_F(HotkeyRegistrationsTests, TargetsNameTheFirstOwnerOfEachShortcut)
{
    shortcuts.togglePopover = QStringLiteral("option+ctrl+k");
    shortcuts.joinNextMeeting = QStringLiteral("not a shortcut");
    shortcuts.createMeeting = QStringLiteral("ctrl+option+k");
    shortcuts.openClipboardLink = QStringLiteral("\u2303\u2325K");
    // Works from the settings alone, without grabs or callbacks. The three spellings mean the same
    // keys, so toggle owns them and both later actions name toggle, not each other.
    const auto targets = HotkeyRegistrations::targets(shortcuts);
    EXPECT_EQ(targets.value(toggle), (HotkeyRegistrations::Target{parsed("option+ctrl+k"), std::nullopt}));
    EXPECT_EQ(targets.value(join), std::nullopt);
    EXPECT_EQ(targets.value(create), (HotkeyRegistrations::Target{parsed("ctrl+option+k"), toggle}));
    EXPECT_EQ(targets.value(clipboard), (HotkeyRegistrations::Target{parsed("ctrl+option+k"), toggle}));
    // Looking up a missing key would also give an empty value, so the size shows that join has an
    // entry, with no target in it.
    EXPECT_EQ(targets.size(), 4);
}

TEST_F(HotkeyRegistrationsTests, SuspensionReleasesOnceAndResumeStartsAfresh)
{
    system.taken = QStringList{"cmd+shift+j"};
    sync();
    system.takeCalls();
    const HotkeyRegistrations beforeSuspend = registrations;

    suspend();
    suspend();
    EXPECT_EQ(system.takeCalls(), QStringList{"unregister togglePopover"});
    EXPECT_TRUE(registrations.isSuspended());
    // Statuses stay as they were, so toggle still reads as registered although its keys are
    // released.
    EXPECT_EQ(registrations.statuses(), beforeSuspend.statuses());

    // Changes while recording wait for the resume.
    shortcuts.createMeeting = QStringLiteral("ctrl+n");
    const HotkeyRegistrations suspended = registrations;
    // A suspended sync does not even note the new createMeeting text; the whole object stays equal
    // to the copy.
    sync();
    EXPECT_EQ(system.takeCalls(), QStringList{});
    EXPECT_EQ(registrations, suspended);

    system.taken.clear();
    // All three are asked for, even toggle, whose status still said registered: its grab went with
    // the suspension. join had been refused and is free now, and createMeeting comes from the edit
    // made meanwhile.
    resume();
    EXPECT_EQ(system.takeCalls(),
              (QStringList{"register togglePopover cmd+shift+o", "register joinNextMeeting cmd+shift+j",
                           "register createMeeting ctrl+n"}));
    EXPECT_FALSE(registrations.isSuspended());

    // Resume without a suspension is a plain sync.
    resume();
    EXPECT_EQ(system.takeCalls(), QStringList{});
}

TEST_F(HotkeyRegistrationsTests, UnregisterAllReleasesOnlyWhatIsStillGrabbed)
{
    shortcuts.createMeeting = QStringLiteral("ctrl+n");
    system.taken = QStringList{"cmd+shift+j"};
    sync();
    system.takeCalls();

    unregisterAll();
    EXPECT_EQ(system.takeCalls(), (QStringList{"unregister togglePopover", "unregister createMeeting"}));
    EXPECT_EQ(registrations, HotkeyRegistrations());

    sync();
    suspend();
    system.takeCalls();
    // The suspension has already released the grabs, so no call is made, but the statuses and the
    // suspended flag must still be reset.
    unregisterAll();
    EXPECT_EQ(system.takeCalls(), QStringList{});
    EXPECT_EQ(registrations, HotkeyRegistrations());
    EXPECT_FALSE(registrations.isSuspended());
}

TEST(HotkeyActionTests, IdentifiersAndShortcutMembers)
{
    ShortcutSettings shortcuts{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    const QStringList expectedTexts{"a", "b", "c", "d"};
    // Identifiers run from 1 in the order of allCases, so identifier 1 goes with text index 0.
    quint32 expectedID = 1;
    for (HotkeyAction action : allCases<HotkeyAction>()) {
        EXPECT_EQ(hotkeyID(action), expectedID);
        EXPECT_EQ(hotkeyAction(expectedID), action);
        EXPECT_EQ(fromRawValue<HotkeyAction>(rawValue(action)), action);
        EXPECT_EQ(shortcut(action, shortcuts), expectedTexts[int(expectedID - 1)]);
        // Writing one action's text leaves the others alone.
        ShortcutSettings written = shortcuts;
        setShortcut(action, written, QStringLiteral("cmd+k"));
        for (HotkeyAction other : allCases<HotkeyAction>())
            EXPECT_EQ(shortcut(other, written), other == action ? QStringLiteral("cmd+k") : shortcut(other, shortcuts));
        ++expectedID;
    }
    EXPECT_EQ(hotkeyAction(0), std::nullopt);
    EXPECT_EQ(hotkeyAction(5), std::nullopt);
    EXPECT_EQ(fromRawValue<HotkeyAction>(u"TogglePopover"), std::nullopt);
}

// The four actions are spread over three sections with none repeated. The lists are compared in
// order, so join comes before the clipboard link.
TEST(ShortcutPlacementTests, EachActionHasOneRowInItsSection)
{
    EXPECT_EQ(actions(ShortcutPlacement::meetingList), QList<HotkeyAction>{HotkeyAction::togglePopover});
    EXPECT_EQ(actions(ShortcutPlacement::join),
              (QList<HotkeyAction>{HotkeyAction::joinNextMeeting, HotkeyAction::openClipboardLink}));
    EXPECT_EQ(actions(ShortcutPlacement::newMeeting), QList<HotkeyAction>{HotkeyAction::createMeeting});
}

TEST(HotkeyRegistrationStatusTests, OnlyFailuresHaveAProblem)
{
    EXPECT_EQ(HotkeyRegistrationStatus::unset().shortcut(), std::nullopt);
    EXPECT_EQ(HotkeyRegistrationStatus::unset().problemMessage(), std::nullopt);
    EXPECT_EQ(HotkeyRegistrationStatus::registered(parsed("cmd+o")).problemMessage(), std::nullopt);
    EXPECT_EQ(HotkeyRegistrationStatus::failed(parsed("cmd+o"),
                                               HotkeyRegistrationFailure::duplicate(HotkeyAction::openClipboardLink))
                  .problemMessage(),
              QStringLiteral("Shortcut unavailable: already used by \u201COpen meeting link from clipboard\u201D"));
}

TEST(HotkeyRegistrationModelTests, AnnouncesOnlyRealChanges)
{
    HotkeyRegistrationModel model;
    QList<int> counts;
    int registrationSignals = 0;
    QObject::connect(&model, &HotkeyRegistrationModel::activeRecorderCountChanged,
                     [&](int count) { counts.append(count); });
    QObject::connect(&model, &HotkeyRegistrationModel::registrationsChanged, [&] { ++registrationSignals; });

    // An end without a begin is ignored: the count stays at 0 and no signal is sent, so the
    // recorded counts start with 1.
    model.endRecording();
    EXPECT_EQ(model.activeRecorderCount(), 0);
    model.beginRecording();
    // Two recorders can overlap, so recording is a count and not a flag: the first end brings it
    // from 2 to 1 and the model is still recording.
    model.beginRecording();
    model.endRecording();
    EXPECT_TRUE(model.isRecording());
    model.endRecording();
    EXPECT_FALSE(model.isRecording());
    EXPECT_EQ(counts, (QList<int>{1, 2, 1, 0}));

    // Equal to what the model already holds, so nothing is announced.
    model.setRegistrations(HotkeyRegistrations());
    EXPECT_EQ(registrationSignals, 0);
    HotkeyRegistrations changed;
    // Nothing is grabbed, so the callback has no work. The suspended flag alone makes the object
    // differ, which is enough for one signal.
    changed.suspend([](HotkeyAction) {});
    model.setRegistrations(changed);
    EXPECT_EQ(registrationSignals, 1);
    EXPECT_TRUE(model.registrations().isSuspended());
}
