/*
 * Checks the menu bar preview of the preferences window: the text worked out for given settings
 * and a given time, and the widget that shows it. The first test runs a table of cases through the
 * static previewText, which needs no widget. The second gives a text to one of two widgets and
 * compares their accessible names and widths.
 */
#include "Vantory/Preferences/MenuBarPreview.h"

#include "TestSupport/Screenshots.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// The date and zone are fixed, so the cases do not depend on the machine's clock or time zone.
// Berlin is at UTC+1 on this date: berlin(10, 0) is 09:00 UTC.
Instant berlin(int hour, int minute, int second = 0)
{
    const QTimeZone zone("Europe/Berlin");
    return Instant::fromMSecsSinceEpoch(
        QDateTime(QDate(2025, 3, 4), QTime(hour, minute, second), zone).toMSecsSinceEpoch());
}

TEST(MenuBarPreviewTests, ThePreviewIsTheRealTitleOfASampleMeetingAheadOrTheIconOnly)
{
    const QTimeZone zone("Europe/Berlin");
    const struct {
        const char* name;
        std::function<void(VantorySettings&)> change;
        Instant now;
        // No value means that only the icon is shown.
        std::optional<QString> text;
    } cases[] = {
        {"defaults", [](VantorySettings&) {}, berlin(10, 0), u"Weekly design review ... 6m"_s},
        {"long titles", [](VantorySettings& s) { s.menuBar.titleMaxLength = 200; }, berlin(10, 0),
         u"Weekly design review with the platform team 6m"_s},
        {"start time, 24 hours",
         [](VantorySettings& s) {
             // 10:05 here and 6m in the other cases fit one sample that starts about five and a
             // half minutes after now: the start time drops its seconds and the countdown rounds
             // up. From 23:54:29 such a start still falls before midnight, from 23:54:31 after it.
             s.menuBar.timeStyle = MenuBarTimeStyle::startTime;
             s.general.use24HourClock = true;
             s.menuBar.titleStyle = MenuBarTitleStyle::generic;
         },
         berlin(10, 0), u"Meeting 10:05"_s},
        {"redacted", [](VantorySettings& s) { s.notifications.redactTitles = true; }, berlin(10, 0), u"Meeting 6m"_s},
        {"title only", [](VantorySettings& s) { s.menuBar.timeStyle = MenuBarTimeStyle::hidden; }, berlin(10, 0),
         u"Weekly design review ..."_s},
        {"nothing to show",
         [](VantorySettings& s) {
             s.menuBar.timeStyle = MenuBarTimeStyle::hidden;
             s.menuBar.titleStyle = MenuBarTitleStyle::hidden;
         },
         berlin(10, 0), std::nullopt},
        {"next meeting off", [](VantorySettings& s) { s.general.showCountdownInMenuBar = false; }, berlin(10, 0),
         std::nullopt},
        // The sample would start tomorrow: the menu bar shows the icon only.
        {"late evening", [](VantorySettings&) {}, berlin(23, 54, 31), std::nullopt},
        {"just before", [](VantorySettings&) {}, berlin(23, 54, 29), u"Weekly design review ... 6m"_s},
    };
    for (const auto& c : cases) {
        // Fresh settings for each case, so that no change carries over to the next.
        VantorySettings settings;
        c.change(settings);
        EXPECT_EQ(MenuBarPreview::previewText(settings, c.now, zone), c.text) << c.name;
    }
}

TEST(MenuBarPreviewTests, ReadsWhatTheMenuBarShows)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* withText = new MenuBarPreview(&window);
    // Never given a text, so it stays in its initial state.
    auto* iconOnly = new MenuBarPreview(&window);
    layout->addWidget(withText);
    layout->addWidget(iconOnly);
    withText->setText(u"Weekly design review ... 6m"_s);
    EXPECT_EQ(withText->accessibleName(), u"Menu bar shows Weekly design review ... 6m"_s);
    EXPECT_EQ(iconOnly->accessibleName(), u"Menu bar shows the icon only"_s);
    EXPECT_LT(iconOnly->sizeHint().width(), withText->sizeHint().width());
    window.resize(320, 80);
    window.show();
    test::saveScreenshot(window.grab().toImage(), u"MenuBarPreview"_s);
}

} // namespace
} // namespace vantory
