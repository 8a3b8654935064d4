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
    const std::shared_ptr<EdsEventStore> store = eventStore_;
    const bool connected = co_await store->connectToRegistry();
    co_return connected;
}

void EdsCalendarAccessEnvironment::setActivationPolicy(ActivationPolicy policy, bool)
{
    activationPolicy_ = policy;
}

} // namespace vantory
