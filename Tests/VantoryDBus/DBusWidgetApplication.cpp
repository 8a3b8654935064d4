#include "TestSupport/TestApplication.h"

#include "Vantory/Shell/VantoryStyle.h"

#include <QApplication>

namespace vantory::test {

// Widgets and images need a QApplication; these tests run on the private bus CTest starts.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto application = std::make_unique<QApplication>(argc, argv);
    // The application's own style, as the executable sets it.
    QApplication::setStyle(new VantoryStyle);
    return application;
}

} // namespace vantory::test
