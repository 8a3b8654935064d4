#include "Platform/Process/TerminationSignalNotifier.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace vantory {

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGINT};

volatile sig_atomic_t writeEnd = -1;
// The read end while the signals are caught for the whole process.
int processReadEnd = -1;
// Whether a notifier reads the pipe now.
bool reading = false;

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (writeEnd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

bool installHandlers(int fds[2], struct sigaction previous[2])
{
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    writeEnd = fds[1];
    struct sigaction action { };
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(handledSignals[i], &action, &previous[i]);
    return true;
}

} // namespace

bool TerminationSignalNotifier::catchForTheProcess()
{
    if (processReadEnd >= 0)
        return true;
    // A notifier of its own has them already; they would go with it.
    if (writeEnd >= 0)
        return false;
    int fds[2] = {-1, -1};
    struct sigaction previous[2]{};
    if (!installHandlers(fds, previous))
        return false;
    processReadEnd = fds[0];
    return true;
}

TerminationSignalNotifier::TerminationSignalNotifier(QObject* parent) : QObject(parent)
{
    if (reading)
        return;
    if (processReadEnd >= 0) {
        fds_[0] = processReadEnd;
    } else {
        if (writeEnd >= 0 || !installHandlers(fds_, previous_))
            return;
        ownsHandlers_ = true;
    }
    reading = true;
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignalNotifier::readPending);
}

TerminationSignalNotifier::~TerminationSignalNotifier()
{
    if (!notifier_)
        return;
    notifier_.reset();
    reading = false;
    if (!ownsHandlers_)
        return;
    for (int i = 0; i < 2; ++i)
        ::sigaction(handledSignals[i], &previous_[i], nullptr);
    writeEnd = -1;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void TerminationSignalNotifier::readPending()
{
    unsigned char byte = 0;
    while (::read(fds_[0], &byte, 1) == 1)
        Q_EMIT terminationRequested(byte);
}

} // namespace vantory
