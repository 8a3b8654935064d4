#pragma once

#include "LauncherCore/Calendars/CalendarAccess.h"
#include "LauncherCore/Calendars/CalendarAccessEnvironment.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vantory {

// Publishes the calendar permission and asks the store for it at most once at a time. GUI thread
// only; the one in-flight request is the only guard against a second prompt.
class CalendarAccessController : public QObject {
    Q_OBJECT
public:
    explicit CalendarAccessController(std::shared_ptr<CalendarAccessEnvironment> environment,
                                      QObject* parent = nullptr);

    CalendarAccess access() const { return access_; }
    const std::shared_ptr<CalendarAccessEnvironment>& environment() const { return environment_; }

    // Re-reads the store's status (not while a request is in flight) and publishes it when it
    // changed.
    CalendarAccess refresh();
    // Asks for full access when that is possible; callers arriving during a request share it.
    QCoro::Task<CalendarAccess> requestIfNeeded();

    // Calls `handler` with the current value now and with every later assignment, for as long as
    // `context` lives.
    QMetaObject::Connection subscribe(QObject* context, std::function<void(CalendarAccess)> handler);

Q_SIGNALS:
    // Emitted on every assignment of the published value.
    void accessChanged(vantory::CalendarAccess access);

private:
    void assign(CalendarAccess access);
    // Runs detached: the request finishes and restores the policy even when the controller is
    // gone, but publishes only while it exists.
    static QCoro::Task<> runRequest(QPointer<CalendarAccessController> controller,
                                    std::shared_ptr<CalendarAccessEnvironment> environment,
                                    ActivationPolicy previousPolicy, std::shared_ptr<QPromise<CalendarAccess>> result);

    std::shared_ptr<CalendarAccessEnvironment> environment_;
    CalendarAccess access_;
    std::optional<QFuture<CalendarAccess>> inFlightRequest_;
};

} // namespace vantory
