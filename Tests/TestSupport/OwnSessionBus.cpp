#include "TestSupport/OwnSessionBus.h"

#include <csignal>

#include <sys/types.h>

namespace vantory::test {

namespace {

constexpr int patience = 60'000;

} // namespace

OwnSessionBus::OwnSessionBus(Services services)
{
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {services == Services::none ? QStringLiteral("--config-file=" VANTORY_SESSION_WITHOUT_SERVICES_CONFIG)
                                              : QStringLiteral("--session"),
                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(patience))
        return;
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(patience)) { }
    address_ = daemon_.readLine().trimmed();
}

OwnSessionBus::~OwnSessionBus()
{
    end();
}

void OwnSessionBus::freeze()
{
    if (daemon_.state() == QProcess::Running)
        ::kill(pid_t(daemon_.processId()), SIGSTOP);
}

void OwnSessionBus::end()
{
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate();
    ::kill(pid_t(daemon_.processId()), SIGCONT);
    daemon_.waitForFinished(patience);
}

} // namespace vantory::test
