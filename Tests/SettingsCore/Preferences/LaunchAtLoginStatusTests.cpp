/*
 * Checks the rules behind the launch-at-login switch, from the entry's text to what the user sees.
 * isHidden and isSwitchedOff interpret the text, launchAtLoginStatus combines it with whether the
 * program was found, and isOn, explanation and action turn the status into the switch's position,
 * the line under it and the step that flipping it takes. Only the path test needs a temporary
 * home; the others work on values alone.
 */
#include "SettingsCore/Preferences/LaunchAtLoginStatus.h"
#include "SettingsCore/Preferences/AutostartEntry.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace vantory;

namespace {

constexpr auto registerItem = LaunchAtLoginAction::registerItem;
constexpr auto unregisterItem = LaunchAtLoginAction::unregisterItem;

// Ends with a line break and has a single group, so a line appended by a case becomes a key of the
// main group.
const QString plainEntry = QStringLiteral("[Desktop Entry]\n"
                                          "Type=Application\n"
                                          "Name=Vantory\n"
                                          "Exec=\"/opt/Vantory Apps/vantory\"\n");

} // namespace

TEST(LaunchAtLoginStatusTests, TheSwitchAndTheLineUnderIt)
{
    // switchOn and switchOff are the actions for setting the switch to that position; nothing
    // means that there is nothing to do.
    struct Case {
        LaunchAtLoginStatus status;
        bool on;
        std::optional<QString> explanation;
        std::optional<LaunchAtLoginAction> switchOn;
        std::optional<LaunchAtLoginAction> switchOff;
    };
    // A switch already in the wanted position asks for no action. An entry awaiting approval
    // counts as on, so it can only be unregistered. A program that is not found counts as off, yet
    // switching on still tries to register it, which gives the user a way to retry.
    const QList<Case> cases{
        {LaunchAtLoginStatus::enabled, true, std::nullopt, std::nullopt, unregisterItem},
        {LaunchAtLoginStatus::requiresApproval, true,
         QStringLiteral("On, but needs your approval: allow Vantory in Settings > General > Startup Applications."),
         std::nullopt, unregisterItem},
        {LaunchAtLoginStatus::disabled, false, std::nullopt, registerItem, std::nullopt},
        {LaunchAtLoginStatus::notFound, false,
         QStringLiteral("The system can't find Vantory's login item. Reinstall Vantory and try again."), registerItem,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        EXPECT_EQ(isOn(c.status), c.on);
        EXPECT_EQ(explanation(c.status), c.explanation);
        EXPECT_EQ(action(c.status, true), c.switchOn);
        EXPECT_EQ(action(c.status, false), c.switchOff);
    }
}

TEST(LaunchAtLoginStatusTests, StatusComesFromTheAutostartEntry)
{
    // The entry is nothing when there is no file, while QString() fills the optional and stands
    // for a file without text. The two differ: an empty file counts as enabled, a missing one as
    // disabled.
    struct Case {
        const char* name;
        std::optional<QString> entry;
        bool executableFound;
        LaunchAtLoginStatus expected;
    };
    // A missing executable outweighs the entry: the result is notFound with or without one. Only
    // when the program is found does the entry decide.
    const QList<Case> cases{
        {"entry present", plainEntry, true, LaunchAtLoginStatus::enabled},
        {"empty entry file", QString(), true, LaunchAtLoginStatus::enabled},
        {"no entry", std::nullopt, true, LaunchAtLoginStatus::disabled},
        {"hidden entry", plainEntry + QStringLiteral("Hidden=true\n"), true, LaunchAtLoginStatus::disabled},
        // As several desktops' startup settings switch an entry off.
        {"switched off", plainEntry + QStringLiteral("X-GNOME-Autostart-enabled=false\n"), true,
         LaunchAtLoginStatus::disabled},
        {"switched on", plainEntry + QStringLiteral("X-GNOME-Autostart-enabled=true\n"), true,
         LaunchAtLoginStatus::enabled},
        {"executable gone", plainEntry, false, LaunchAtLoginStatus::notFound},
        {"executable gone, no entry", std::nullopt, false, LaunchAtLoginStatus::notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(launchAtLoginStatus(c.entry, c.executableFound), c.expected);
    }
}

// Keys count only while the main group is open: not before the first group header, not under
// another group, but again once the main group is reopened. Spaces around the equals sign and CRLF
// line ends are accepted. The values "true" and "1" hide the entry, "True" does not, and with
// Hidden=true followed by Hidden=false the last line decides, so the entry is shown.
TEST(LaunchAtLoginStatusTests, OnlyHiddenInTheMainGroupHidesTheEntry)
{
    struct Case {
        const char* name;
        QString text;
        bool hidden;
    };
    const QList<Case> cases{
        {"plain", plainEntry, false},
        {"hidden", plainEntry + QStringLiteral("Hidden=true\n"), true},
        {"spaces around the sign, no final line break", plainEntry + QStringLiteral("Hidden = true"), true},
        {"CRLF lines", QStringLiteral("[Desktop Entry]\r\nHidden=true\r\nName=Vantory\r\n"), true},
        {"one", plainEntry + QStringLiteral("Hidden=1\n"), true},
        {"false", plainEntry + QStringLiteral("Hidden=false\n"), false},
        {"Booleans are lower case", plainEntry + QStringLiteral("Hidden=True\n"), false},
        {"keys are case-sensitive", plainEntry + QStringLiteral("hidden=true\n"), false},
        {"another key", plainEntry + QStringLiteral("X-Hidden=true\nNoDisplay=true\n"), false},
        {"comment", plainEntry + QStringLiteral("# Hidden=true\n"), false},
        {"localised key", plainEntry + QStringLiteral("Hidden[de]=true\n"), false},
        {"another group", plainEntry + QStringLiteral("[Desktop Action New]\nHidden=true\n"), false},
        {"before any group", QStringLiteral("Hidden=true\n") + plainEntry, false},
        {"main group again",
         plainEntry + QStringLiteral("[Desktop Action New]\nName=x\n[Desktop Entry]\nHidden=true\n"), true},
        {"later line wins", plainEntry + QStringLiteral("Hidden=true\nHidden=false\n"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutostartEntry::isHidden(c.text), c.hidden);
    }
}

// Either key is enough to switch an entry off, and an enabling line does not undo Hidden=true. The
// enabling key switches off with "false" or "0"; "no" is neither Boolean form, so it is ignored
// and the entry stays on. As with Hidden, the last line of the main group decides: "false"
// followed by "1" leaves the entry on.
TEST(LaunchAtLoginStatusTests, AnEntryIsSwitchedOffWhenHiddenOrNotEnabled)
{
    // Kept as a whole line with its break, so it can be followed by another line or placed under
    // another group.
    const QString off = QStringLiteral("X-GNOME-Autostart-enabled=false\n");
    struct Case {
        const char* name;
        QString text;
        bool switchedOff;
    };
    const QList<Case> cases{
        {"plain", plainEntry, false},
        {"hidden", plainEntry + QStringLiteral("Hidden=true\n"), true},
        {"not enabled", plainEntry + off, true},
        {"zero", plainEntry + QStringLiteral("X-GNOME-Autostart-enabled = 0\n"), true},
        {"enabled", plainEntry + QStringLiteral("X-GNOME-Autostart-enabled=true\n"), false},
        {"not a Boolean: the session's default, enabled", plainEntry + QStringLiteral("X-GNOME-Autostart-enabled=no\n"),
         false},
        {"later line wins", plainEntry + off + QStringLiteral("X-GNOME-Autostart-enabled=1\n"), false},
        {"another group", plainEntry + QStringLiteral("[Desktop Action New]\n") + off, false},
        {"hidden though enabled", plainEntry + QStringLiteral("X-GNOME-Autostart-enabled=true\nHidden=true\n"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutostartEntry::isSwitchedOff(c.text), c.switchedOff);
    }
}

// The file name is fixed, so registering again finds the same entry instead of adding a second
// one.
TEST(LaunchAtLoginStatusTests, EntryLivesInTheUsersAutostartFolder)
{
    test::TemporaryHome home;
    EXPECT_EQ(AutostartEntry::filePath(), home.configHome() + QStringLiteral("/autostart/com.vantory.app.desktop"));
}
