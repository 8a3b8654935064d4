#include "TestSupport/TestApplication.h"

#include <QApplication>

namespace vantory::test {

// Widgets and images need a QApplication; these tests run on the private bus CTest starts.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace vantory::test
