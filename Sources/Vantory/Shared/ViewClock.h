#pragma once

#include "SharedCore/Instant.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace vantory {

// The time and the timers of the views and their controllers. The application uses `system()`;
// tests pass a clock of their own that they move by hand. GUI thread only.
class ViewClock {
public:
    // A call waiting for its time. Dropping the handle cancels it, also from inside another call.
    class Call {
    public:
        virtual ~Call() = default;
    };
    using Timer = std::unique_ptr<Call>;

    virtual ~ViewClock() = default;

    // The wall clock, which jumps with clock changes and moves on while the computer sleeps.
    virtual Instant now() const = 0;
    // Runs `action` once, `msecs` of elapsed time from now (a steady clock that stands still while
    // the computer sleeps), unless the handle was dropped before.
    [[nodiscard]] virtual Timer after(qint64 msecs, std::function<void()> action) = 0;

    // The real clock and Qt's precise timers.
    static ViewClock& system();
};

} // namespace vantory
