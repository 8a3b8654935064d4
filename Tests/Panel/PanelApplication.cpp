#include "TestSupport/TestApplication.h"

#include <QApplication>

namespace vantory::test {

// The panel tests show a real status item on the private X server the session script starts.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace vantory::test
