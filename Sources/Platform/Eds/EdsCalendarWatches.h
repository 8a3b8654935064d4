#pragma once

#include "Platform/Eds/EdsJobThread.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

typedef struct _ECalClient ECalClient;
typedef struct _GCancellable GCancellable;

namespace vantory {

// The change watches (client views) of the open calendars, made and let go on a thread of their own.
// Starting a view is a call that nothing can cancel, and one that a frozen calendar factory holds for
// the whole D-Bus time-out: a read waits for a watch only until its own deadline, and never for one
// to be let go (a view goes without a stop: the backend stops it when it is disposed, which is not
// waited for).
class EdsCalendarWatches {
public:
    // Given the calendar that changed, or nothing for a change that no watch saw.
    using ChangeHandler = std::function<void(const QString& uid)>;

    EdsCalendarWatches();
    // Stops, and waits for nothing: a thread still held by a backend is left to run out.
    ~EdsCalendarWatches();
    EdsCalendarWatches(const EdsCalendarWatches&) = delete;
    EdsCalendarWatches& operator=(const EdsCalendarWatches&) = delete;

    // Any thread: watches calendar `uid` on `client` in place of its earlier watch, and waits until
    // the watch has started or failed, or `cancellable` is cancelled. Whether it started: its view
    // has taken what the calendar holds, before which the backend reports no event added. Once
    // started, a watch made `anew` (after the calendar lost its backend) reports a change, since
    // nothing watched the calendar meanwhile.
    bool watch(const QString& uid, ECalClient* client, GCancellable* cancellable, bool anew);
    // Any thread, without waiting: calendar `uid` is no longer watched.
    void unwatch(const QString& uid);
    // Any thread: no watch is made from now on, and the thread lets go of every watch and ends.
    void stop();
    // After `stop`: waits until the thread has ended, at most until `deadline`; false when it has
    // not, and is left to run out.
    bool finish(std::chrono::steady_clock::time_point deadline);

    // Called when a watched calendar changes, or is watched anew: on the main context libecal reports
    // on, or the watches' thread. Any thread; once it returns, the handler it replaced has returned
    // from every call.
    void setChangeHandler(ChangeHandler handler);
    // Any thread: calls the change handler, for a change that no watch saw.
    void notifyChanged();

    struct State;

private:
    std::shared_ptr<State> state_;
    EdsJobThread thread_;
};

} // namespace vantory
