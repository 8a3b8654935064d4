#include "TestSupport/TestApplication.h"

#include <QApplication>

namespace vantory::test {

// Windows shown on the session's X server need a QApplication (the key-grab tests run under it too).
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace vantory::test
