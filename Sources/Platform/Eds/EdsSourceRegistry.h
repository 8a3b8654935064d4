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

    // At quit, or before the calendars' reader is gone: a creation under way is cancelled and its
    // outcome dropped (its thread, the library's, may run on a little), the change handler goes,
    // and the registry is released. Later calls to `connect` do nothing.
    void stop();

    // The registry itself for the calendar clients, held for as long as the pointer is: a read
    // still under way when the registry is stopped keeps it. Null until connected.
    std::shared_ptr<ESourceRegistry> native() const;

    // Shared with the pending connection, which must not outlive it unnoticed.
    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace vantory
