#include "Platform/X11/Server/X11HotkeyFixture.h"

#include "SharedCore/EnumText.h"

#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>

namespace vantory::test {

void X11HotkeyFixture::openHotkeys(const std::function<void(HotkeyAction)>& also)
{
    // Grabbing keys on the user's own desktop would take their shortcuts away.
    if (qgetenv("VANTORY_PRIVATE_X11_SESSION") != "1")
        GTEST_SKIP() << "runs only inside Tests/TestSupport/run-in-x11-session";
    connection_ = X11Connection::open();
    ASSERT_TRUE(connection_);
    ASSERT_TRUE(client_.isConnected());
    grabber_ = std::make_unique<X11KeyGrabber>(connection_.get());
    HotkeyManager::Actions actions;
    for (const HotkeyAction action : EnumCases<HotkeyAction>::values)
        actions.insert(action, [this, action, also] {
            ran_ << action;
            if (also)
                also(action);
        });
    manager_ = std::make_unique<HotkeyManager>(store_, model_, *grabber_, actions);
}

void X11HotkeyFixture::waitForApplicationConnection()
{
    // Those events come before the answer to a request sent now, and are read with it; the
    // connection then handles them from the event loop.
    xcb_connection_t* connection = connection_->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    connection_->scheduleEventProcessing();
    // What is scheduled the same way runs after it, and what is queued then after what that queued:
    // an action runs from the event loop a turn after its key. A few turns more let anything that
    // queues its work further on show too.
    bool handled = false;
    QTimer::singleShot(0, connection_.get(), [&] { handled = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, 30'000)) << "the event loop never got to the connection";
    for (int turn = 0; turn < 10; ++turn) {
        bool ran = false;
        QMetaObject::invokeMethod(
            connection_.get(), [&] { ran = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 30'000)) << "the event loop never got to the actions";
    }
}

void X11HotkeyFixture::TearDown()
{
    if (manager_)
        manager_->stop();
}

} // namespace vantory::test
