/*
 * Merges the signals of several watchers and the calendar store into one handler. The connections
 * last from construction on, so the day timer is kept aimed even while no handler is set. start()
 * and stop() only set or clear the handler; changes that arrive without one are dropped, not
 * queued.
 */
#include "Platform/SystemChanges/SystemChangeMonitor.h"

namespace vantory {

SystemChangeMonitor::SystemChangeMonitor(Sources sources, QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      day_(sources_.clock),
      sleep_(sources_.systemBus),
      timeZone_(sources_.systemBus, sources_.localtime)
{
    connect(&clock_, &ClockChangeWatcher::clockChanged, this, [this] {
        // Aimed before delivery, so the day timer already follows the new time when the handler
        // runs.
        day_.rearm();
        deliver(SystemChange::clockChanged);
    });
    connect(&timeZone_, &TimeZoneWatcher::timeZoneChanged, this, [this] {
        day_.rearm();
        deliver(SystemChange::timeZoneChanged);
    });
    connect(&sleep_, &SleepWatcher::didWake, this, [this] {
        day_.rearm();
        deliver(SystemChange::didWake);
    });
    connect(&day_, &DayChangeWatcher::dayChanged, this, [this] { deliver(SystemChange::dayChanged); });
    if (sources_.calendarStore)
        connect(sources_.calendarStore.data(), &EdsEventStore::storeChanged, this,
                [this] { deliver(SystemChange::calendarStoreChanged); });
}

SystemChangeMonitor::~SystemChangeMonitor() = default;

void SystemChangeMonitor::start(Handler handler)
{
    handler_ = std::move(handler);
}

void SystemChangeMonitor::stop()
{
    handler_ = nullptr;
}

void SystemChangeMonitor::deliver(SystemChange change)
{
    if (handler_)
        handler_(change);
}

} // namespace vantory
