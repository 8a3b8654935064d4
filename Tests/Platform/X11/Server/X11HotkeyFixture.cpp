#include "Platform/X11/Server/X11HotkeyFixture.h"

#include "SharedCore/EnumText.h"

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

void X11HotkeyFixture::TearDown()
{
    if (manager_)
        manager_->stop();
}

} // namespace vantory::test
