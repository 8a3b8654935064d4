/*
 * Checks the help that tells a user where to find a calendar's link, and the lookup of the
 * desktop's online accounts settings. Choosing a segment switches the provider, and with it the
 * title, the notes and the steps; the tests compare what is shown with the texts that the steps
 * function gives for that provider. A fake for the accounts settings counts openings and can say
 * that there are none. The lookup is tested apart from the view, with an invented list of
 * installed programs in place of the real path.
 */
#include "Vantory/Settings/CalendarLinkHelp.h"

#include "Vantory/Settings/OnlineAccountsSettings.h"

#include "CalendarLinkViewFakes.h"
#include "Vantory/Shared/ToggleWays.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Steps = QList<std::pair<QString, QString>>;

TEST(CalendarLinkHelp, StartsAtGoogleWithTheOnlineAccountsNoteAboveFourNumberedSteps)
{
    // Declared before the help, which calls it when the button is clicked, so that it is also
    // destroyed after it.
    test::FakeOnlineAccounts accounts;
    CalendarLinkHelp help(accounts);
    help.show();
    EXPECT_EQ(help.provider(), CalendarLinkProvider::google);
    EXPECT_TRUE(help.segment(CalendarLinkProvider::google)->isChecked());
    EXPECT_EQ(help.titleLabel()->text(), u"Google Calendar"_s);
    EXPECT_TRUE(help.googleNote()->isVisible());
    EXPECT_FALSE(help.outlookNote()->isVisible());
    // Each pair holds the number and the text of one step as they are shown.
    EXPECT_EQ(help.shownSteps(), (Steps{{u"1."_s, u"On calendar.google.com, open Settings."_s},
                                        {u"2."_s, u"Under “Settings for my calendars”, choose your calendar."_s},
                                        {u"3."_s, u"Open Integrate calendar."_s},
                                        {u"4."_s, u"Copy “Secret address in iCal format”."_s}}));
    QTest::mouseClick(help.openAccountsButton(), Qt::LeftButton);
    EXPECT_EQ(accounts.opened, 1);

    const struct {
        CalendarLinkProvider provider;
        QString title;
        qsizetype steps;
        bool numbered;
        bool outlookNote;
    } cases[] = {
        {CalendarLinkProvider::outlook, u"outlook.live.com / Microsoft 365"_s, 3, true, true},
        {CalendarLinkProvider::fastmail, u"Fastmail"_s, 3, true, false},
        {CalendarLinkProvider::iCloud, u"iCloud"_s, 3, true, false},
        {CalendarLinkProvider::other, u"Other calendars"_s, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.provider).toStdString());
        QTest::mouseClick(help.segment(c.provider), Qt::LeftButton);
        EXPECT_EQ(help.provider(), c.provider);
        EXPECT_EQ(help.titleLabel()->text(), c.title);
        EXPECT_FALSE(help.googleNote()->isVisible());
        EXPECT_EQ(help.outlookNote()->isVisible(), c.outlookNote);
        // This local name hides the function of the same name, which is why the function is called
        // with its namespace below.
        const Steps steps = help.shownSteps();
        ASSERT_EQ(steps.size(), c.steps);
        // A provider with a single step shows it without a number.
        EXPECT_EQ(steps.first().first, c.numbered ? u"1."_s : QString());
        EXPECT_EQ(steps.last().second, vantory::steps(c.provider).last());
    }
    // The last row of the table left "other" selected, so these are its steps.
    EXPECT_EQ(help.shownSteps().first().second,
              u"Look for “ICS”, “iCal”, “subscribe” or “publish” in the calendar's sharing settings."_s);
    EXPECT_EQ(vantory::steps(CalendarLinkProvider::iCloud).first(),
              u"In the Calendar app or on www.icloud.com, open the calendar's share settings."_s);
}

// A segment chosen with the keyboard or a screen reader's toggle action shows its provider's steps,
// as a click does.
TEST(CalendarLinkHelp, EverySegmentShowsItsProviderWhicheverWayItIsChosen)
{
    test::FakeOnlineAccounts accounts;
    CalendarLinkHelp help(accounts);
    help.show();
    for (const test::ToggleWay way : test::everyToggleWay) {
        for (const CalendarLinkProvider provider : EnumCases<CalendarLinkProvider>::values) {
            // One help object serves all the ways, so a provider may already be on show when its
            // turn comes, and choosing it again would prove nothing.
            if (provider == help.provider())
                continue;
            SCOPED_TRACE(std::string(test::nameOf(way)) + ", " + rawValue(provider).toStdString());
            ASSERT_TRUE(test::toggleAs(help.segment(provider), way));
            EXPECT_TRUE(help.segment(provider)->isChecked());
            EXPECT_EQ(help.provider(), provider);
            // The last step is compared because it shows that the whole list was replaced, not
            // just the segment's mark.
            EXPECT_EQ(help.shownSteps().last().second, vantory::steps(provider).last());
        }
    }
}

TEST(CalendarLinkHelp, HidesTheButtonWhenTheDesktopHasNoOnlineAccountsSettings)
{
    test::FakeOnlineAccounts accounts(false);
    CalendarLinkHelp help(accounts);
    help.show();
    // The note is useful without the settings, so it stays and just its button goes.
    EXPECT_TRUE(help.googleNote()->isVisible());
    EXPECT_FALSE(help.openAccountsButton()->isVisible());
}

TEST(OnlineAccountsSettings, OpensGnomeOrKdeSettingsFoundOnThePath)
{
    const auto finding = [](QStringList installed) {
        return [installed](const QString& program) {
            return installed.contains(program) ? u"/usr/bin/"_s + program : QString();
        };
    };
    using Command = OnlineAccountsSettings::Command;
    // A command holds the path that the search returned, not the bare program name, and the
    // arguments that open the right page.
    const Command gnome{u"/usr/bin/gnome-control-center"_s, {u"online-accounts"_s}};
    const Command kde{u"/usr/bin/systemsettings"_s, {u"kcm_kaccounts"_s}};
    const QStringList both{u"gnome-control-center"_s, u"systemsettings"_s};
    // The desktop's name decides which program is preferred, and what is installed decides which
    // is used: KDE with just GNOME's program gets GNOME's. A name may be a list separated by
    // colons, as in "ubuntu:GNOME".
    const struct {
        const char* what;
        QStringList installed;
        QString desktop;
        std::optional<Command> command;
    } cases[] = {
        {"GNOME", both, u"GNOME"_s, gnome},
        {"KDE prefers its own", both, u"KDE"_s, kde},
        {"ubuntu:GNOME", both, u"ubuntu:GNOME"_s, gnome},
        {"only KDE's installed", {u"systemsettings"_s}, u"GNOME"_s, kde},
        {"only GNOME's installed", {u"gnome-control-center"_s}, u"KDE"_s, gnome},
        {"neither", {}, u"XFCE"_s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OnlineAccountsSettings::command(finding(c.installed), c.desktop), c.command) << c.what;
}

} // namespace
} // namespace vantory
