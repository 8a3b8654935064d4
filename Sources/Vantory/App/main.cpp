// The vantory executable: a status-item application with no main window.

#include "Platform/Journal/JournalLogSink.h"
#include "Platform/Process/DisplayLoss.h"
#include "Platform/Process/ProcessExit.h"
#include "Platform/Process/TerminationSignalNotifier.h"
#include "Platform/X11/X11Connection.h"
#include "SharedCore/FileLogger.h"
#include "Vantory/App/AppDelegate.h"
#include "Vantory/App/DisplayPlatform.h"
#include "Vantory/Shell/DesktopAppearance.h"
#include "Vantory/Shell/VantoryStyle.h"

#include <QApplication>
#include <QIcon>

#include <malloc.h>

#include <cstdio>
#include <vector>

namespace {

using namespace vantory;

int run(int argc, char** argv)
{
    // One malloc arena for all threads: each thread that reads a feed or builds a snapshot would
    // otherwise keep an arena of its own holding the pages of its largest run, some 30 MB more
    // with a 2,000-event feed that changes on every download. The work is mostly on the GUI
    // thread, so the shared lock costs little.
    mallopt(M_ARENA_MAX, 1);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const DisplayPlatform::Choice platform =
        DisplayPlatform::choose(DisplayPlatform::current(arguments), [](const QString& display) {
            return X11Connection::isReachable(display.toLocal8Bit());
        });
    if (!platform.error.isEmpty()) {
        // Qt would abort with a core dump and a suggestion to reinstall.
        std::fprintf(stderr, "%s\n", platform.error.toLocal8Bit().constData());
        return 1;
    }
    // Asked for as an argument rather than through QT_QPA_PLATFORM, so that the meeting apps
    // Vantory starts keep the session's own choice.
    QByteArray platformOption("-platform");
    QByteArray platformName = platform.platform.toLocal8Bit();
    std::vector<char*> qtArguments(argv, argv + argc);
    if (!platformName.isEmpty())
        qtArguments.insert(qtArguments.end(), {platformOption.data(), platformName.data()});
    int qtArgumentCount = int(qtArguments.size());
    qtArguments.push_back(nullptr);

    QApplication application(qtArgumentCount, qtArguments.data());
    QApplication::setApplicationName(QStringLiteral("Vantory"));
    QApplication::setApplicationVersion(QStringLiteral(VANTORY_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.vantory.app"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/com.vantory.app.svg")));
    // Closing the last window (the detached list, the settings) leaves the status item running.
    QApplication::setQuitOnLastWindowClosed(false);
    FileLogger::setSink(JournalLogSink::makeDefault());
    // Every window, dialog and popup in the desktop's light or dark scheme from the first one on.
    QApplication::setStyle(new VantoryStyle);
    DesktopAppearance::instance();

    // SIGTERM (session end, kill), SIGINT and SIGHUP (the terminal closed) quit as the menu's Quit
    // does, through the event loop, so shutdown runs in order; one that arrives during start-up waits
    // in the pipe until a loop runs.
    TerminationSignalNotifier termination;
    AppDelegate delegate;
    QObject::connect(&termination, &TerminationSignalNotifier::terminationRequested, &delegate, &AppDelegate::quit);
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

} // namespace

int main(int argc, char** argv)
{
    // However it ends, a library's own `exit` included (Qt's, when the display goes), no finalizer runs
    // beside a live thread; the display going ends it with status 1, never by a signal.
    vantory::ProcessExit::guardEveryExit();
    vantory::DisplayLoss::endWithStatus(1);
    // Caught from main's first lines until the end: a stop signal that comes while the application
    // starts waits for its first event loop, and one that comes while it ends changes nothing.
    vantory::TerminationSignalNotifier::catchForTheProcess();
    // Everything the application made is gone when `run` returns; threads it could not end in time
    // (and the libraries' own) may still run, beside which no finalizer may.
    vantory::ProcessExit::end(run(argc, argv));
}
