#include "Platform/X11/Server/X11TestClient.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyGrabber.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/App/HotkeyManager.h"
#include "Vantory/App/PopupHotkeyFilter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vantory {
namespace {

// A pop-up that records the keys it is given.
class RecordingPopup final : public QWidget {
public:
    RecordingPopup() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) { resize(200, 200); }
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

// The application's hot keys while one of its pop-ups holds the keyboard of a private Xvfb.
class PopupHotkeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qgetenv("VANTORY_PRIVATE_X11_SESSION") != "1" || QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "runs only inside Tests/TestSupport/run-in-x11-session, on the xcb platform";
        connection_ = X11Connection::open();
        ASSERT_TRUE(connection_);
        ASSERT_TRUE(client_.isConnected());
        grabber_ = std::make_unique<X11KeyGrabber>(connection_.get());
        HotkeyManager::Actions actions;
        for (const HotkeyAction action : EnumCases<HotkeyAction>::values)
            actions.insert(action, [this, action] {
                ran_ << action;
                if (action == HotkeyAction::togglePopover)
                    popup_.close();
            });
        manager_ = std::make_unique<HotkeyManager>(store_, model_, *grabber_, actions);
        filter_ = std::make_unique<PopupHotkeyFilter>(*grabber_);
        QCoreApplication::instance()->installEventFilter(filter_.get());
    }

    void TearDown() override
    {
        if (manager_)
            manager_->stop();
    }

    QTemporaryDir dir_;
    KeyValueStore defaults_{dir_.path() + QStringLiteral("/defaults.json")};
    SettingsStore store_{defaults_};
    HotkeyRegistrationModel model_;
    test::X11TestClient client_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<X11KeyGrabber> grabber_;
    std::unique_ptr<HotkeyManager> manager_;
    std::unique_ptr<PopupHotkeyFilter> filter_;
    RecordingPopup popup_;
    QList<HotkeyAction> ran_;
};

TEST_F(PopupHotkeyTest, TheToggleKeyClosesAnOpenPopupThatHoldsTheKeyboard)
{
    manager_->start();
    ASSERT_TRUE(model_.registrations().status(HotkeyAction::togglePopover).isRegistered());
    popup_.move(100, 100);
    popup_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup_));
    ASSERT_EQ(QApplication::activePopupWidget(), &popup_);

    // Another key still reaches the pop-up.
    client_.tap("AC01");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !popup_.keys.isEmpty(); }, 3000)) << "the pop-up holds the keyboard";
    EXPECT_EQ(popup_.keys, QList<int>{Qt::Key_A});
    EXPECT_EQ(ran_, QList<HotkeyAction>{});

    client_.chord({"LWIN", "LFSH", "AD09"});
    EXPECT_TRUE(QTest::qWaitFor([this] { return !popup_.isVisible(); }, 3000));
    EXPECT_EQ(ran_, QList<HotkeyAction>{HotkeyAction::togglePopover});
    // The modifiers went to the pop-up; the shortcut's key did not.
    EXPECT_FALSE(popup_.keys.contains(Qt::Key_O));
}

} // namespace
} // namespace vantory
