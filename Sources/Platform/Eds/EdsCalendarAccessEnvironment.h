#pragma once

#include "LauncherCore/Calendars/CalendarAccessEnvironment.h"

#include <memory>

namespace vantory {

class EdsEventStore;

// Calendar access on Evolution Data Server, which has no permission prompt: access is granted once
// the source registry answers and restricted when it is missing or unreachable. "Asking" connects.
// The activation policy is only remembered; a status-item application has nothing to bring
// forward for a prompt that does not exist.
// The store is the calendar service's: an access request still waiting at quit holds this
// environment, never the store, and once the store is gone access is restricted.
class EdsCalendarAccessEnvironment final : public CalendarAccessEnvironment {
public:
    explicit EdsCalendarAccessEnvironment(std::weak_ptr<EdsEventStore> eventStore);

    CalendarAccess currentAccess() const override;
    QCoro::Task<bool> requestFullAccess() override;
    ActivationPolicy activationPolicy() const override { return activationPolicy_; }
    void setActivationPolicy(ActivationPolicy policy, bool activate) override;

private:
    std::weak_ptr<EdsEventStore> eventStore_;
    ActivationPolicy activationPolicy_ = ActivationPolicy::accessory;
};

} // namespace vantory
