#include "Platform/Process/TerminationSignalNotifier.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace vantory {

namespace {

constexpr auto& handledSignals = TerminationSignalNotifier::stopSignals;
using PreviousActions = std::array<struct sigaction, handledSignals.size()>;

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

// An interrupt or hang-up that the application was started with ignored (a shell's background job,
// nohup) stays ignored, as the one who started it asked; a termination is always caught.
bool keepsInheritedIgnore(int signalNumber, const struct sigaction& previous)
{
    return signalNumber != SIGTERM && previous.sa_handler == SIG_IGN;
}

bool installHandlers(int fds[2], PreviousActions& previous)
{
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    writeEnd = fds[1];
    struct sigaction action { };
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < handledSignals.size(); ++i) {
        ::sigaction(handledSignals[i], nullptr, &previous[i]);
        if (!keepsInheritedIgnore(handledSignals[i], previous[i]))
            ::sigaction(handledSignals[i], &action, nullptr);
    }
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
    PreviousActions previous{};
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
    for (size_t i = 0; i < handledSignals.size(); ++i)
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
