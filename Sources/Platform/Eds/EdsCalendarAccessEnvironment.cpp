#include "Platform/Eds/EdsCalendarAccessEnvironment.h"

#include "LauncherCore/Calendars/CalendarAccess.h"
#include "Platform/Eds/EdsEventStore.h"

#include <optional>

namespace vantory {

EdsCalendarAccessEnvironment::EdsCalendarAccessEnvironment(std::weak_ptr<EdsEventStore> eventStore)
    : eventStore_(std::move(eventStore))
{
}

CalendarAccess EdsCalendarAccessEnvironment::currentAccess() const
{
    const std::shared_ptr<EdsEventStore> store = eventStore_.lock();
    return calendarAccess(store ? store->authorizationStatus() : CalendarAuthorizationStatus::restricted);
}

QCoro::Task<bool> EdsCalendarAccessEnvironment::requestFullAccess()
{
    // The store is not held while the registry answers: it goes with the service whatever still
    // waits, and a store stopped or gone meanwhile answers false.
    std::optional<QCoro::Task<bool>> connecting;
    if (const std::shared_ptr<EdsEventStore> store = eventStore_.lock())
        connecting.emplace(store->connectToRegistry());
    if (!connecting)
        co_return false;
    const bool connected = co_await *connecting;
    co_return connected;
}

void EdsCalendarAccessEnvironment::setActivationPolicy(ActivationPolicy policy, bool)
{
    activationPolicy_ = policy;
}

} // namespace vantory
