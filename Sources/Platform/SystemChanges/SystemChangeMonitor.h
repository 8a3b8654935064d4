#pragma once

#include "Platform/Eds/EdsEventStore.h"
#include "Platform/SystemChanges/ClockChangeWatcher.h"
#include "Platform/SystemChanges/DayChangeWatcher.h"
#include "Platform/SystemChanges/SleepWatcher.h"
#include "Platform/SystemChanges/SystemChangeObserving.h"
#include "Platform/SystemChanges/TimeZoneWatcher.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

namespace vantory {

// The system changes of a Linux desktop: the calendar store's change signal, the time-date
// service and the zone link for the time zone, a cancel-on-set timer for clock jumps, a timer to
// local midnight for the day, and the login manager for wake. The day timer is aimed again after
// every clock, zone or wake change, since none of those moves it by itself. GUI thread.
class SystemChangeMonitor final : public QObject, public SystemChangeObserving {
    Q_OBJECT
public:
    struct Sources {
        // None: calendar changes are not watched.
        QPointer<EdsEventStore> calendarStore;
        QDBusConnection systemBus = QDBusConnection::systemBus();
        QString localtime = QStringLiteral("/etc/localtime");
        DayChangeClock clock;
    };

    explicit SystemChangeMonitor(Sources sources, QObject* parent = nullptr);
    ~SystemChangeMonitor() override;

    void start(Handler handler) override;
    void stop() override;

    // What could be set up here, for the log and for tests.
    bool watchesClock() const { return clock_.isActive(); }
    bool watchesWake() const { return sleep_.isActive(); }
    bool watchesTimeZoneService() const { return timeZone_.isWatchingBus(); }

private:
    void deliver(SystemChange change);

    Sources sources_;
    ClockChangeWatcher clock_;
    DayChangeWatcher day_;
    SleepWatcher sleep_;
    TimeZoneWatcher timeZone_;
    Handler handler_;
};

} // namespace vantory
