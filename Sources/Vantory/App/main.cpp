// The vantory executable: a status-item application with no main window.

#include "Platform/Journal/JournalLogSink.h"
#include "Platform/Process/TerminationSignalNotifier.h"
#include "SharedCore/FileLogger.h"
#include "Vantory/App/AppDelegate.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    using namespace vantory;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantory"));
    QApplication::setApplicationVersion(QStringLiteral(VANTORY_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.vantory.app"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/com.vantory.app.svg")));
    // Closing the last window (the detached list, the settings) leaves the status item running.
    QApplication::setQuitOnLastWindowClosed(false);
    FileLogger::setSink(JournalLogSink::makeDefault());

    // SIGTERM (session end, kill) and SIGINT quit through the event loop, so shutdown runs in order;
    // one that arrives during start-up waits in the pipe until the loop runs.
    TerminationSignalNotifier termination;
    QObject::connect(&termination, &TerminationSignalNotifier::terminationRequested, &application, &QApplication::quit);

    AppDelegate delegate;
    if (!delegate.applicationDidFinishLaunching())
        return 0;

    QObject::connect(&application, &QApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    // A window of ours gaining the focus is what "the application became active" means here.
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             delegate.applicationDidBecomeActive();
                     });
    return QApplication::exec();
}
