#include "TestSupport/TestApplication.h"

#include "Vantory/Shell/VantoryStyle.h"

#include <QApplication>

namespace vantory::test {

// The widget tests need a QApplication; this replaces the shared main's QCoreApplication. Without a
// display named by CTest (test discovery runs without the suite's environment) it draws offscreen.
// The views follow the desktop's appearance over D-Bus; these tests must never reach the desktop's
// own bus, so the session bus address points nowhere.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantory-tests");
    auto application = std::make_unique<QApplication>(argc, argv);
    // The application's own style, as the executable sets it.
    QApplication::setStyle(new VantoryStyle);
    return application;
}

} // namespace vantory::test
