#include "LauncherCore/Meetings/SoonMeeting.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/Components/AboutView.h"
#include "Vantory/MenuBar/AppWindow.h"
#include "Vantory/MenuBar/MeetingListModels.h"
#include "Vantory/MenuBar/MeetingListPopover.h"
#include "Vantory/MenuBar/MeetingListView.h"
#include "Vantory/MenuBar/MeetingPresenter.h"
#include "Vantory/Notifications/NotificationCardView.h"
#include "Vantory/Notifications/NotificationPanelController.h"
#include "Vantory/Notifications/ReminderStackView.h"
#include "Vantory/Preferences/PreferencesView.h"
#include "Vantory/Shell/DesktopAppearance.h"

#include "TestSupport/Screenshots.h"
#include "Vantory/MenuBar/TimelineFixtures.h"
#include "Vantory/Preferences/PreferencesTestSupport.h"
#include "VantoryDBus/EventBarriers.h"
#include "VantoryDBus/SettingsPortalProcess.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::SettingsPortalProcess;

// The lightness of most of a surface: its background's (the median over its pixels).
int backgroundLightness(const QImage& image)
{
    std::vector<int> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.push_back(image.pixelColor(x, y).lightness());
    if (values.empty())
        return -1;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Everything the user has open while the desktop switches between light and dark through the
// settings portal: the meeting list, a reminder card, a meeting's detail, the settings and About
// windows repaint in the new appearance, and a popover opened afterwards comes up in it; then back.
TEST(LiveAppearanceTest, OpenViewsFollowTheDesktopsColourSchemeBothWays)
{
    if (qEnvironmentVariableIsEmpty("VANTORY_PRIVATE_SESSION_BUS"))
        GTEST_SKIP() << "runs only inside the private session bus that CTest starts for it";
    ASSERT_FALSE(Appearance::isDarkPalette(QGuiApplication::palette())) << "the test starts from a light palette";

    // The portal is up before the application starts following it, as on a desktop session: a name
    // that appears after the subscription is tracked by QtDBus asynchronously, and a change sent at
    // that moment can be dropped as coming from a sender that does not own the name yet. It runs in a
    // process of its own, so the D-Bus types that following it needs are registered here by the
    // application alone.
    SettingsPortalProcess portal(2u);
    ASSERT_TRUE(portal.isRegistered());
    DesktopAppearance& appearance = DesktopAppearance::instance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }));

    QTemporaryDir dir;
    KeyValueStore defaults(dir.filePath(u"defaults.json"_s));
    SettingsStore store(defaults);
    const Instant now = test::berlinTime(0, 9, 41);

    MeetingListModels models;
    models.settingsStore = &store;
    std::unique_ptr<MeetingListView> list(makeMeetingListView(models, MeetingListActions{}, false));
    list->setLoadState(test::loaded(test::snapshotOf(test::busyMorning(), now, now)));
    list->resize(MeetingListPopover::contentWidth, MeetingListPopover::contentHeight);
    list->show();

    NotificationPanelController cards(store, ReminderCardCallbacks{});
    cards.present(NotificationPanelKind::calendar(test::soonMeeting()), 0);
    cards.stackView()->finishAnimations();

    MeetingPresenter presenter(store, {}, MeetingPresenter::Actions{});
    presenter.openDetail(test::busyMorning().constFirst());

    test::PreferencesWorld world;
    AppWindow settings(new PreferencesView(world.services(), PreferencesSection::general, false), u"Vantory Settings"_s,
                       true);
    settings.resize(760, 560);
    settings.show();
    auto* aboutView = new AboutView({}, AboutInfo::fromBuild(), [](const Url&) {});
    AppWindow about(aboutView, u"About Vantory"_s, false);
    about.show();

    struct Surface {
        QString name;
        std::function<QImage()> grab;
    };
    std::unique_ptr<MeetingListPopover> popover;
    const QList<Surface> surfaces{
        {u"list"_s, [&] { return list->grab().toImage(); }},
        {u"card"_s,
         [&] {
             NotificationCardView* card = cards.stackView()->cardViews().value(0);
             return card ? card->grab(NotificationCardView::cardRect()).toImage() : QImage();
         }},
        {u"detail"_s, [&] { return presenter.detailPanel()->grab().toImage(); }},
        {u"settings"_s, [&] { return settings.grab().toImage(); }},
        {u"about"_s, [&] { return about.grab().toImage(); }},
        {u"new-popover"_s,
         [&] {
             // Opened after the change, with a new list in it, as the status item opens it.
             popover = std::make_unique<MeetingListPopover>(makeMeetingListView(models, MeetingListActions{}, false));
             popover->show();
             return popover->grab().toImage();
         }},
    };

    for (const auto& [scheme, dark] : {std::pair{1u, true}, std::pair{2u, false}}) {
        ASSERT_TRUE(portal.change(scheme));
        ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark() == dark; }));
        // Read once the portal answered a question asked after its change, and what the switch
        // queued has run.
        ASSERT_TRUE(test::roundTripThroughPortal(QDBusConnection::sessionBus()));
        ASSERT_TRUE(test::runQueuedWork());
        for (const Surface& surface : surfaces) {
            const QImage image = surface.grab();
            ASSERT_FALSE(image.isNull()) << surface.name.toStdString();
            test::saveScreenshot(image, u"live-appearance-"_s + surface.name + (dark ? u"-dark"_s : u"-light"_s));
            const int lightness = backgroundLightness(image);
            if (dark)
                EXPECT_LT(lightness, 100) << surface.name.toStdString() << " stays light";
            else
                EXPECT_GT(lightness, 160) << surface.name.toStdString() << " stays dark";
            if (surface.name == u"about") {
                // Its texts too, not only its background.
                const QColor text = aboutView->versionLabel()->palette().color(QPalette::WindowText);
                EXPECT_GT(std::abs(text.lightness() - lightness), 90) << "text " << text.name().toStdString();
            }
        }
    }
}

} // namespace
} // namespace vantory
