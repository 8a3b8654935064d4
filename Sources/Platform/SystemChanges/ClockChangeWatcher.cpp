#include "Platform/SystemChanges/ClockChangeWatcher.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <limits>

#include <sys/timerfd.h>
#include <unistd.h>

namespace vantory {

ClockChangeWatcher::ClockChangeWatcher(QObject* parent) : QObject(parent)
{
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return;
    if (!arm()) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ClockChangeWatcher::readPending);
}

ClockChangeWatcher::~ClockChangeWatcher()
{
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

bool ClockChangeWatcher::arm()
{
    // An absolute expiry that never comes: the descriptor only ever becomes readable because the
    // clock was set, which cancels the timer.
    itimerspec spec{};
    spec.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void ClockChangeWatcher::readPending()
{
    std::uint64_t expirations = 0;
    const ssize_t result = ::read(fd_, &expirations, sizeof expirations);
    const bool cancelled = result < 0 && errno == ECANCELED;
    // A cancelled timer stays cancelled until armed again; re-arm whatever was read so the
    // descriptor does not stay readable and spin the event loop.
    if (!arm())
        notifier_->setEnabled(false);
    if (cancelled || result > 0)
        Q_EMIT clockChanged();
}

} // namespace vantory
