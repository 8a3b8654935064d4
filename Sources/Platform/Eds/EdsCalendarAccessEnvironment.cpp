#include "Platform/Eds/EdsCalendarAccessEnvironment.h"

#include "Platform/Eds/EdsEventStore.h"

namespace vantory {

EdsCalendarAccessEnvironment::EdsCalendarAccessEnvironment(std::shared_ptr<EdsEventStore> eventStore)
    : eventStore_(std::move(eventStore))
{
}

CalendarAccess EdsCalendarAccessEnvironment::currentAccess() const
{
    return calendarAccess(eventStore_->authorizationStatus());
}

QCoro::Task<bool> EdsCalendarAccessEnvironment::requestFullAccess()
{
    // The store is not held while the registry answers: it goes with the application whatever still
    // waits, and a store stopped meanwhile answers false.
    auto connecting = eventStore_->connectToRegistry();
    const bool connected = co_await connecting;
    co_return connected;
}

void EdsCalendarAccessEnvironment::setActivationPolicy(ActivationPolicy policy, bool)
{
    activationPolicy_ = policy;
}

} // namespace vantory
