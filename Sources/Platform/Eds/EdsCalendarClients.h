#pragma once

#include "LauncherCore/Calendars/SystemCalendarEvent.h"
#include "SharedCore/Instant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

typedef struct _ESourceRegistry ESourceRegistry;

namespace vantory {

// The open EDS calendars: each is opened on first read and then kept, with a view on it that
// reports changes (`EdsCalendarWatches`). Everything but `setChangeHandler`, `stop` and
// `finishWatches` runs on one reader thread whose event loop runs its GLib main context: reads
// block, and a calendar whose backend left the bus between reads is opened again there at once.
class EdsCalendarClients {
public:
    // `calendarTimeout` bounds opening and reading one calendar, however often it is opened again
    // because its backend went away; `reopenPause` is the first pause between two such opens.
    EdsCalendarClients(std::chrono::seconds calendarTimeout, std::chrono::milliseconds reopenPause);
    ~EdsCalendarClients();
    EdsCalendarClients(const EdsCalendarClients&) = delete;
    EdsCalendarClients& operator=(const EdsCalendarClients&) = delete;

    // The occurrences of each named calendar (in the given order) that overlap [start, end), with
    // recurrences expanded by the store; floating and all-day times are read in the zone `zoneId`
    // (UTC when libical does not know it). A calendar whose backend went away is opened afresh and
    // read again until its deadline. A calendar that fails to open or to be read in time is logged
    // and left out; the others are still read. Nothing is read once the store stops or its session
    // bus is gone.
    QList<SystemCalendarContents> read(ESourceRegistry* registry, const QStringList& calendarUids, Instant start,
                                       Instant end, const QByteArray& zoneId);

    // Closes a calendar that left the registry.
    void forget(const QString& calendarUid);
    // Closes every calendar.
    void closeAll();

    // Any thread: the read under way ends at once, later reads read nothing, and the watches end.
    void stop();
    // Any thread, after `stop`: waits until the watches' thread has ended, at most until `deadline`;
    // false when it has not (it is left to run out).
    bool finishWatches(std::chrono::steady_clock::time_point deadline);

    // Called on any thread when an open calendar changes, or is watched anew after its backend went
    // away.
    void setChangeHandler(std::function<void()> handler);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace vantory
