#include "Platform/Process/DisplayLoss.h"

#include <QGuiApplication>
#include <QString>

#include <atomic>
#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace vantory::DisplayLoss {

namespace {

QtMessageHandler previousHandler = nullptr;
std::atomic<int> failureStatus = 1;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Written as before: by Qt's default handler, or whichever was installed first.
    if (previousHandler)
        previousHandler(type, context, message);
    // The platform's name is set once the platform is made.
    if (type == QtFatalMsg && QGuiApplication::platformName().isEmpty()) {
        std::fflush(nullptr);
        ::_exit(failureStatus.load());
    }
}

void ignoreBrokenPipe(int)
{
}

} // namespace

void endWithStatus(int status)
{
    failureStatus = status;
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(handleMessage);
    struct sigaction action { };
    action.sa_handler = ignoreBrokenPipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

} // namespace vantory::DisplayLoss
