#include "TestSupport/TestApplication.h"

#include <QApplication>

namespace vantory::test {

// The widget tests need a QApplication; this replaces the shared main's QCoreApplication. Without a
// display named by CTest (test discovery runs without the suite's environment) it draws offscreen.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace vantory::test
