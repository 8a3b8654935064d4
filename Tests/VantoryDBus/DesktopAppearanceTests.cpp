#include "Vantory/Shell/DesktopAppearance.h"
#include "Platform/Appearance/ColorSchemePortal.h"

#include "VantoryDBus/EventBarriers.h"
#include "VantoryDBus/FakeSettingsPortal.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Scheme = ColorSchemePortal::Scheme;
using test::FakeSettingsPortal;

class DesktopAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VANTORY_PRIVATE_SESSION_BUS"))
            GTEST_SKIP() << "runs only inside the private session bus that CTest starts for it";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        previous = QGuiApplication::palette();
        setWindowColour(QColor(246, 245, 244));
    }
    void TearDown() override { QGuiApplication::setPalette(previous); }

    static void setWindowColour(const QColor& colour)
    {
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, colour);
        QGuiApplication::setPalette(palette);
    }
    QPalette previous;
};

TEST(ColorSchemePortalValue, ReadsNumbersInAnyWrapping)
{
    const QVariant doubleWrapped = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))));
    EXPECT_EQ(ColorSchemePortal::schemeFromValue(doubleWrapped), Scheme::dark);
    EXPECT_EQ(ColorSchemePortal::schemeFromValue(QVariant::fromValue(QDBusVariant(2u))), Scheme::light);
    EXPECT_EQ(ColorSchemePortal::schemeFromValue(QVariant(0u)), Scheme::noPreference);
    EXPECT_EQ(ColorSchemePortal::schemeFromValue(QVariant(7u)), Scheme::noPreference);
    EXPECT_EQ(ColorSchemePortal::schemeFromValue(QVariant(u"1"_s)), std::nullopt);
    EXPECT_EQ(ColorSchemePortal::schemeFromValue(QVariant(true)), std::nullopt);
    EXPECT_EQ(ColorSchemePortal::schemeFromValue(QVariant()), std::nullopt);
}

TEST_F(DesktopAppearanceTest, WithoutPortalThePaletteDecides)
{
    DesktopAppearance appearance(QDBusConnection::sessionBus());
    // The bus has refused the appearance's question to the missing portal, and that was handled.
    ASSERT_TRUE(test::roundTripThroughPortal(QDBusConnection::sessionBus()));
    EXPECT_FALSE(appearance.isDark());

    QSignalSpy changed(&appearance, &DesktopAppearance::changed);
    setWindowColour(QColor(36, 36, 40));
    EXPECT_TRUE(appearance.isDark());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(appearance.current().windowBackground, QColor(36, 36, 40));
}

TEST_F(DesktopAppearanceTest, PortalPreferenceWinsAndIsFollowed)
{
    FakeSettingsPortal portal(1u);
    ASSERT_TRUE(portal.isRegistered());
    DesktopAppearance appearance(QDBusConnection::sessionBus());
    // Never waits for the portal: light from the palette until it answers.
    EXPECT_FALSE(appearance.isDark());
    QSignalSpy changed(&appearance, &DesktopAppearance::changed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }));
    // The light palette does not match: neutral dark colours instead of dark text on dark.
    EXPECT_EQ(appearance.current(), Appearance::standardDark());
    EXPECT_EQ(changed.size(), 1);

    portal.change(2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }));

    // Other settings change nothing: another namespace's dark leaves the light scheme. Decided once
    // the portal has answered a call made after it sent that change.
    const qsizetype before = changed.size();
    portal.changeOther();
    ASSERT_TRUE(test::roundTripThroughPortal(QDBusConnection::sessionBus()));
    EXPECT_EQ(changed.size(), before);
    EXPECT_FALSE(appearance.isDark());
    portal.change(1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }));

    // No preference: the palette again.
    portal.change(0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }));
    setWindowColour(QColor(30, 30, 30));
    EXPECT_TRUE(appearance.isDark());
}

// The application's instance gives the whole application the scheme's palette (the stock dialogs,
// menus, drop-downs and tool tips have no other), before it tells the views; the desktop's own
// palette where it matches, which is then left as it is.
TEST_F(DesktopAppearanceTest, TheApplicationsInstanceGivesTheApplicationThePaletteOfTheScheme)
{
    FakeSettingsPortal portal(1u);
    ASSERT_TRUE(portal.isRegistered());
    DesktopAppearance appearance(QDBusConnection::sessionBus(), nullptr, DesktopAppearance::Scope::wholeApplication);
    bool paletteWasDarkWhenTold = false;
    QObject::connect(&appearance, &DesktopAppearance::changed,
                     [&] { paletteWasDarkWhenTold = Appearance::isDarkPalette(QGuiApplication::palette()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }));
    EXPECT_TRUE(paletteWasDarkWhenTold);
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), Appearance::standardDark().windowBackground);
    EXPECT_TRUE(Appearance::isDarkPalette(QToolTip::palette()));
    EXPECT_EQ(appearance.desktopPalette().color(QPalette::Window), QColor(246, 245, 244));

    // Light: the desktop's palette again, as it was.
    portal.change(2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), QColor(246, 245, 244));
    EXPECT_FALSE(Appearance::isDarkPalette(QToolTip::palette()));

    // A dark Qt palette while the portal says light (a dark colour scheme of another desktop): light.
    setWindowColour(QColor(36, 36, 40));
    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), Appearance::standardLight().windowBackground);
    EXPECT_EQ(appearance.desktopPalette().color(QPalette::Window), QColor(36, 36, 40));
}

// A second instance only reads: the palette stays the desktop's.
TEST_F(DesktopAppearanceTest, AReadingInstanceLeavesTheApplicationsPalette)
{
    FakeSettingsPortal portal(1u);
    ASSERT_TRUE(portal.isRegistered());
    DesktopAppearance appearance(QDBusConnection::sessionBus());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), QColor(246, 245, 244));
}

TEST_F(DesktopAppearanceTest, PortalWithoutTheSettingLeavesThePalette)
{
    FakeSettingsPortal portal(std::nullopt);
    ASSERT_TRUE(portal.isRegistered());
    ColorSchemePortal reader(QDBusConnection::sessionBus());
    reader.start();
    // The portal answers in turn: the reader's question has been answered, and the answer handled.
    ASSERT_TRUE(test::roundTripThroughPortal(QDBusConnection::sessionBus()));
    EXPECT_EQ(reader.scheme(), std::nullopt);
    portal.change(1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.scheme() == Scheme::dark; }));
}

// Anyone on the bus can send a signal that looks like the portal's; only its owner is heard.
TEST_F(DesktopAppearanceTest, SignalsFromOthersAreIgnored)
{
    FakeSettingsPortal portal(2u);
    ColorSchemePortal reader(QDBusConnection::sessionBus());
    reader.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.scheme() == Scheme::light; }));

    const QString name = u"impostor"_s;
    QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    QDBusMessage impostorSignal = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                                             u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
    impostorSignal << u"org.freedesktop.appearance"_s << u"color-scheme"_s << QVariant::fromValue(QDBusVariant(1u));
    ASSERT_TRUE(impostor.send(impostorSignal));
    // The impostor answers a ping after it sent the signal: had the reader heard it, it would have
    // by then.
    ASSERT_TRUE(test::roundTripToPeer(QDBusConnection::sessionBus(), impostor.baseService()));
    EXPECT_EQ(reader.scheme(), Scheme::light);
    QDBusConnection::disconnectFromBus(name);
}

} // namespace
} // namespace vantory
