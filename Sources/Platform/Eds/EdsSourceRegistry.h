#pragma once

#include "Platform/Eds/EdsCalendarSource.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

typedef struct _ESourceRegistry ESourceRegistry;

namespace vantory {

// The EDS source registry of the session bus. It connects asynchronously; callbacks run in GLib's
// default main context, which the GUI thread's event loop runs.
class EdsSourceRegistry {
public:
    EdsSourceRegistry();
    ~EdsSourceRegistry();
    EdsSourceRegistry(const EdsSourceRegistry&) = delete;
    EdsSourceRegistry& operator=(const EdsSourceRegistry&) = delete;

    // Starts connecting (D-Bus activation starts the registry service when needed). `done` runs once
    // with the outcome, unless this object is gone by then; an error text goes to the log, once
    // for as long as later attempts fail the same way.
    void connect(std::function<void(bool connected)> done);
    bool isConnected() const;

    // The enabled calendars (their ancestors enabled too), ordered by parent name, name and uid.
    // Calendars without a parent source are left out. Thread-safe.
    QList<EdsCalendarSource> calendars() const;

    // Called for every calendar added, removed, changed, enabled or disabled, and for changes of a
    // source that holds calendars; `removedUid` names a removed calendar, else it is empty.
    void setChangeHandler(std::function<void(const QString& removedUid)> handler);

    // The registry itself for the calendar clients; null until connected.
    ESourceRegistry* native() const;

    // Shared with the pending connection, which must not outlive it unnoticed.
    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace vantory
