#include "Platform/X11/Server/X11TestClient.h"
#include "Vantory/MenuBar/AppWindow.h"
#include "Vantory/MenuBar/MeetingListWindow.h"
#include "Vantory/MenuBar/StatusItemWindows.h"

#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::X11TestClient;

// How long a window or a key may take to arrive on a busy machine.
constexpr int timeout = 30'000;

// The desktop's close-window key on a real X server under a real window manager, sent to the
// settings window as automation and some assistive tools send it (`xdotool key --window`).
class CloseWindowKeyOnServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<std::string> why = test::whyNoWindowManagerSession())
            GTEST_SKIP() << *why;
        ASSERT_TRUE(client_.isConnected());
        StatusItemWindows::Config config;
        config.meetingListContent = [](const MeetingListActions&, bool) -> QWidget* { return new QLabel(u"List"_s); };
        windows_ = std::make_unique<StatusItemWindows>(std::move(config));
        // A window of the application that stays open while the settings close: it answers the pings
        // that tell when the application has handled every key sent.
        windows_->showDetachedList(StatusItemWindows::ListOpening::askedFor);
        list_ = windows_->listPresentation().detachedWindow();
        ASSERT_TRUE(list_ && client_.waitUntilFocused(*list_, timeout)) << "the list never got the keyboard";
    }

    // The gear opens the settings, which take the keyboard.
    AppWindow* openedSettings()
    {
        windows_->showSettings(PreferencesSection::general, false);
        AppWindow* settings = windows_->settingsWindow();
        return settings && client_.waitUntilFocused(*settings, timeout) ? settings : nullptr;
    }

    // After Ctrl+W sent some other way: the real key still closes the settings, and only them.
    void expectTheRealKeyClosesTheSettings()
    {
        AppWindow* settings = openedSettings();
        ASSERT_TRUE(settings) << "the settings never got the keyboard";
        client_.chord(ctrlW);
        ASSERT_TRUE(client_.waitForApplication(timeout, list_->windowHandle())) << "the application never answered";
        EXPECT_FALSE(settings->isVisible()) << "the real Ctrl+W after the others left the settings open";
        EXPECT_TRUE(list_ && list_->isVisible()) << "a Ctrl+W closed the list too";
    }

    const QList<const char*> ctrlW{"LCTL", "AD02"};
    X11TestClient client_;
    std::unique_ptr<StatusItemWindows> windows_;
    QPointer<MeetingListWindow> list_;
};

// Ctrl+W sent to the settings window as events (XSendEvent, each key at the time 0) closes it each
// time, however often in a row; the real key pressed after such a series closes it too. Each key
// sent, the releases too, has been handled before the settings open again.
TEST_F(CloseWindowKeyOnServerTest, CtrlWSentToTheSettingsClosesThemEachTimeAndTheRealKeyAfter)
{
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("sent Ctrl+W number " + std::to_string(round));
        AppWindow* settings = openedSettings();
        ASSERT_TRUE(settings) << "the settings never got the keyboard";
        client_.sendKeys(quint32(settings->winId()), ctrlW);
        ASSERT_TRUE(client_.waitForApplication(timeout, list_->windowHandle())) << "the application never answered";
        EXPECT_FALSE(settings->isVisible()) << "Ctrl+W sent to the settings left them open";
        if (settings->isVisible())
            settings->close();
    }
    expectTheRealKeyClosesTheSettings();
}

// `xdotool key --window <settings> ctrl+w`, run again and again as automation runs it, closes the
// settings each time, and the real Ctrl+W after it too. xdotool presses each key through XTest while
// the window has the keyboard, and sends it to the window as an event once it lacks it: a window gone
// before the releases of its chord fails xdotool and leaves the keys down on the server, where they
// repeat into the settings opened again and swallow the presses that come next.
TEST_F(CloseWindowKeyOnServerTest, XdotoolsCtrlWClosesTheSettingsEachTimeAndTheRealKeyAfter)
{
    // Keys a failed chord left down are let go for the tests after this one.
    const auto letGo = qScopeGuard([&] { client_.releaseKeys(ctrlW); });
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("xdotool's Ctrl+W number " + std::to_string(round));
        AppWindow* settings = openedSettings();
        ASSERT_TRUE(settings) << "the settings never got the keyboard";
        QProcess xdotool;
        xdotool.start(u"xdotool"_s, {u"key"_s, u"--window"_s, QString::number(settings->winId()), u"ctrl+w"_s});
        // The application handles the keys while xdotool sends them, as it does outside a test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, timeout))
            << "xdotool never ended";
        EXPECT_TRUE(xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0)
            << "xdotool failed: " << xdotool.errorString().toStdString() << " "
            << xdotool.readAllStandardError().toStdString();
        // xdotool has had the server handle all it sent before it ended.
        ASSERT_TRUE(client_.waitForApplication(timeout, list_->windowHandle())) << "the application never answered";
        EXPECT_FALSE(settings->isVisible()) << "xdotool's Ctrl+W left the settings open";
        if (settings->isVisible())
            settings->close();
    }
    expectTheRealKeyClosesTheSettings();
}

} // namespace
} // namespace vantory
