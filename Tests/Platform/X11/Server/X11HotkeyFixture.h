#pragma once

#include "Platform/X11/Server/X11TestClient.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyGrabber.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/App/HotkeyManager.h"

#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantory::test {

// The application's hot-key side (connection, grabber, manager with recorded actions) against a
// private Xvfb, with settings in a throw-away folder and another client that presses keys.
class X11HotkeyFixture : public ::testing::Test {
protected:
    // Opens the connection and makes the grabber and the manager (not started); each action is
    // recorded in `ran_`, then `also` runs with it. Skips outside a private X session.
    void openHotkeys(const std::function<void(HotkeyAction)>& also = {});

    void TearDown() override;

    // Waits until the application's connection has handled every event the server sent it so far,
    // and the actions they set off have run: a decision that a key ran nothing, or nothing more, is
    // read after this.
    void waitForApplicationConnection();

    QTemporaryDir dir_;
    KeyValueStore defaults_{dir_.path() + QStringLiteral("/defaults.json")};
    SettingsStore store_{defaults_};
    HotkeyRegistrationModel model_;
    X11TestClient client_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<X11KeyGrabber> grabber_;
    std::unique_ptr<HotkeyManager> manager_;
    QList<HotkeyAction> ran_;
};

} // namespace vantory::test
