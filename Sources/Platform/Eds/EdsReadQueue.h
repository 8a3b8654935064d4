#pragma once

#include "LauncherCore/Calendars/SystemCalendarEvent.h"
#include "SharedCore/Instant.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

typedef struct _ESourceRegistry ESourceRegistry;

namespace vantory {

// The reads one calendar is asked for, run one at a time on its thread. Any thread.
class EdsReadQueue {
public:
    // Called when a read ends, with what it gave; whether the one who asked still waited for it.
    using Answer = std::function<bool(const std::optional<SystemCalendarContents>&)>;

    struct Job {
        std::shared_ptr<ESourceRegistry> registry;
        Instant start;
        Instant end;
        QByteArray zoneId;
        Answer answer;
        // Nobody waits: a read again after a change the calendar reported.
        bool forNobody = false;
    };

    enum class Outcome {
        // Nothing runs: the caller runs the job now.
        runNow,
        // It follows the read that runs, and its answer comes then.
        follows,
        // An earlier read that someone asked for still runs (an open that goes on, a backend that
        // holds a read): the calendar is not waited for.
        refused,
    };

    // A read for nobody follows the one that runs, or rides on the one that follows it already. A
    // read that waits for its answer follows a read for nobody, in place of whatever followed it:
    // the calendar was being read again after a change, and the new read has its answer as soon.
    // `job` is taken unless the outcome is `runNow` or `refused`.
    Outcome ask(Job& job);
    // The read that ran has ended: the one that follows, which runs now, or nothing.
    std::optional<Job> next();
    // The read given `runNow` did not start after all.
    void abandon();

private:
    std::mutex mutex_;
    bool busy_ = false;
    bool busyForNobody_ = false;
    std::optional<Job> following_;
};

} // namespace vantory
