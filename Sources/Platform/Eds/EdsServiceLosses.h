#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;

namespace vantory {

// Counts the times a process of the calendar store (the calendar factory, the source registry) left
// the session bus: a name of the store that lost its owner. An open that fails while the count
// moves failed because its backend went away, whatever error the library made of that (a call that
// got no reply, a factory that cancelled what it was doing as it ended, ...).
class EdsServiceLosses {
public:
    EdsServiceLosses();
    ~EdsServiceLosses();
    EdsServiceLosses(const EdsServiceLosses&) = delete;
    EdsServiceLosses& operator=(const EdsServiceLosses&) = delete;

    // Starts counting on `bus`, once; false when the connection is closed, which nothing is asked on.
    bool watch(GDBusConnection* bus);
    // The losses counted so far.
    quint64 count() const;
    // The losses counted by the time the bus answers a call made now, so that every loss it told of
    // before is in; nothing when it does not answer (gone, or `cancellable` cancelled).
    std::optional<quint64> countAfterRoundTrip(GCancellable* cancellable) const;

    struct Counter;

private:
    GDBusConnection* bus_ = nullptr;
    std::shared_ptr<Counter> counter_;
    unsigned filter_ = 0;
    unsigned subscription_ = 0;
};

} // namespace vantory
