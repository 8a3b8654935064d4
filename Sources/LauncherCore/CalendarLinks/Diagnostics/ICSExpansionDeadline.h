#pragma once

#include "LauncherCore/CalendarLinks/Diagnostics/ICSClock.h"

#include <QtGlobal>

#include <functional>

namespace vantory {

// The time budget of one job (parsing or expanding one feed body), shared by every step of it.
// Steps charge their work; the clock and the cancellation check are read only once per 2048
// charged steps, and once the deadline has expired it stays expired. Owned by the one thread that
// runs the job: not locked.
class ICSExpansionDeadline {
public:
    static constexpr qint64 stepsPerClockReading = 2048;

    // `isCancelled` is asked at each clock reading; a cancelled job expires there.
    ICSExpansionDeadline(ICSClock::Duration limit, ICSClock clock, std::function<bool()> isCancelled = {});
    ICSExpansionDeadline(const ICSExpansionDeadline&) = delete;
    ICSExpansionDeadline& operator=(const ICSExpansionDeadline&) = delete;

    // True while work may go on.
    bool charge(qint64 steps);
    bool isExpired() const { return isExpired_; }
    // Ends the budget for good (the occurrence cap of an expansion does this).
    void expire() { isExpired_ = true; }

    ICSClock::Duration limit() const { return limit_; }
    ICSClock::Duration end() const { return end_; }

private:
    ICSClock::Duration limit_;
    ICSClock clock_;
    std::function<bool()> isCancelled_;
    ICSClock::Duration end_;
    qint64 pending_ = 0;
    bool isExpired_ = false;
};

} // namespace vantory
