#pragma once

#include "Platform/Eds/EdsReadAttempt.h"

#include <QByteArray>
#include <QString>

#include <optional>

typedef struct _ECalClient ECalClient;
typedef struct _EClient EClient;
typedef struct _ESourceRegistry ESourceRegistry;
typedef struct _GCancellable GCancellable;

namespace vantory {

class EdsCalendarSession;

// One calendar's client while it is open, with what its reads need of it: the process it is bound to,
// the calendar's own address and its change watch. The calendar's thread's own.
class EdsOpenCalendar {
public:
    // Called on the calendar's thread when the process that serves the open client leaves the bus.
    using BackendDied = void (*)(EClient* client, void* data);

    EdsOpenCalendar(QString uid, EdsCalendarSession& session, BackendDied backendDied, void* data);
    // Closes.
    ~EdsOpenCalendar();
    EdsOpenCalendar(const EdsOpenCalendar&) = delete;
    EdsOpenCalendar& operator=(const EdsOpenCalendar&) = delete;

    ECalClient* client() const { return client_; }
    const std::optional<QString>& ownEmailAddress() const { return ownEmailAddress_; }

    // Opens the calendar of `registry`, with nothing but `closing` to cut the open short: a remote
    // calendar may try its server for a minute and more. False when it cannot be opened; `attempt`
    // then says why, or that a process of the store left the bus meanwhile.
    bool open(ESourceRegistry* registry, GCancellable* closing, EdsReadAttempt& attempt);
    // What the calendar just opened needs before it is read, within `cancellable`: the process bound
    // to it, its own address and a watch. `anew`: after its backend went away (see
    // `EdsCalendarWatches::watch`).
    void finishOpen(GCancellable* cancellable, bool anew);
    // Whether the process the calendar was opened in still serves it under its name.
    bool stillServed(GCancellable* cancellable) const;
    // Lets go of the client and its watch; the next read opens the calendar afresh.
    void close();

private:
    const QString uid_;
    EdsCalendarSession& session_;
    const BackendDied backendDied_;
    void* const data_;
    ECalClient* client_ = nullptr;
    std::optional<QString> ownEmailAddress_;
    // The process that served the calendar when it was opened: the client is bound to it.
    QByteArray owner_;
};

} // namespace vantory
