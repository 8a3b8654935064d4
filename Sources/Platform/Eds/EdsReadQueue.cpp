#include "Platform/Eds/EdsReadQueue.h"

namespace vantory {

EdsReadQueue::Outcome EdsReadQueue::ask(Job& job)
{
    const std::lock_guard lock(mutex_);
    if (!busy_) {
        busy_ = true;
        busyForNobody_ = job.forNobody;
        return Outcome::runNow;
    }
    if (job.forNobody) {
        if (!following_)
            following_ = std::move(job);
        return Outcome::follows;
    }
    if (!busyForNobody_)
        return Outcome::refused;
    // A read asked earlier that followed no longer waits for it: reads are asked one at a time.
    following_ = std::move(job);
    return Outcome::follows;
}

std::optional<EdsReadQueue::Job> EdsReadQueue::next()
{
    const std::lock_guard lock(mutex_);
    std::optional<Job> next = std::exchange(following_, std::nullopt);
    busy_ = next.has_value();
    busyForNobody_ = next && next->forNobody;
    return next;
}

void EdsReadQueue::abandon()
{
    const std::lock_guard lock(mutex_);
    busy_ = false;
    busyForNobody_ = false;
}

} // namespace vantory
