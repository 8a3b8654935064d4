/*
 * Keeps the published calendar permission in step with the store and funnels concurrent requests
 * into one shared future. `requestIfNeeded` publishes `requesting` and starts `runRequest`, which
 * awaits the store, publishes the outcome and then completes the future. Every published change
 * goes through `assign`.
 */
#include "LauncherCore/Calendars/CalendarAccessController.h"

#include <QCoro/QCoroFuture>

namespace vantory {

CalendarAccessController::CalendarAccessController(std::shared_ptr<CalendarAccessEnvironment> environment,
                                                   QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      access_(environment_->currentAccess())
{
}

CalendarAccess CalendarAccessController::refresh()
{
    // The store's status must not overwrite `requesting` before the answer arrives.
    if (inFlightRequest_)
        return access_;
    const CalendarAccess current = environment_->currentAccess();
    if (current != access_)
        assign(current);
    return access_;
}

QCoro::Task<CalendarAccess> CalendarAccessController::requestIfNeeded()
{
    if (inFlightRequest_) {
        // Awaits a copy, because `runRequest` resets the member before it finishes the future.
        const QFuture<CalendarAccess> pending = *inFlightRequest_;
        const CalendarAccess shared = co_await pending;
        co_return shared;
    }
    const CalendarAccess current = refresh();
    if (current != CalendarAccess::notDetermined && current != CalendarAccess::writeOnly)
        co_return current;

    const ActivationPolicy previousPolicy = environment_->activationPolicy();
    environment_->setActivationPolicy(ActivationPolicy::regular, true);
    assign(CalendarAccess::requesting);

    auto result = std::make_shared<QPromise<CalendarAccess>>();
    result->start();
    const QFuture<CalendarAccess> pending = result->future();
    // Must be set before `runRequest`, which may complete without suspending and clear it; set
    // afterwards, a finished request would look in flight for good.
    inFlightRequest_ = pending;
    runRequest(QPointer(this), environment_, previousPolicy, result);
    const CalendarAccess outcome = co_await pending;
    co_return outcome;
}

QCoro::Task<> CalendarAccessController::runRequest(QPointer<CalendarAccessController> controller,
                                                   std::shared_ptr<CalendarAccessEnvironment> environment,
                                                   ActivationPolicy previousPolicy,
                                                   std::shared_ptr<QPromise<CalendarAccess>> result)
{
    const bool granted = co_await environment->requestFullAccess();
    environment->setActivationPolicy(previousPolicy, false);
    // A refusal re-reads the status, since it may be denied, restricted or still write-only.
    const CalendarAccess access = granted ? CalendarAccess::granted : environment->currentAccess();
    if (controller) {
        // Cleared before publishing, so a handler that calls `refresh` or `requestIfNeeded` is not
        // held to the finished request.
        controller->inFlightRequest_.reset();
        controller->assign(access);
    }
    // Runs even without a controller, so callers awaiting the future still resume.
    result->addResult(access);
    result->finish();
}

QMetaObject::Connection CalendarAccessController::subscribe(QObject* context,
                                                            std::function<void(CalendarAccess)> handler)
{
    handler(access_);
    return connect(this, &CalendarAccessController::accessChanged, context, std::move(handler));
}

void CalendarAccessController::assign(CalendarAccess access)
{
    access_ = access;
    Q_EMIT accessChanged(access);
}

} // namespace vantory
