#pragma once

#include "LauncherCore/Calendars/SystemCalendarEvent.h"
#include "Platform/Eds/EdsJobThread.h"
#include "SharedCore/Instant.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

typedef struct _ESourceRegistry ESourceRegistry;

namespace vantory {

class EdsCalendarSession;

// One calendar of the store, opened, watched and read on a thread of its own, so that a calendar
// that does not answer holds up no other. It stays open between reads. An open, the first one or one
// started again because the calendar's backend went away, is cut short by nothing but the stop: it
// goes on however long the backend takes (a remote calendar may try its server for a minute and
// more) rather than being given up at a read's deadline and started afresh at the next read, which
// it would never outlast. The rest of a read (the watch, the query and the gathering of the
// occurrences, the pauses between opens of a backend that keeps going away) ends at the session's
// timeout, counted from the read's start, or from the end of an open that answered after it. A read
// that ends so gives nothing. When the backend the open calendar is bound to leaves the bus between
// reads, it is opened again at once and watched anew.
class EdsCalendarConnection {
public:
    // Called on the calendar's thread when a read ends, with what it gave (nothing: see the
    // session's skips); whether the one who asked still waited for it.
    using Answer = std::function<bool(const std::optional<SystemCalendarContents>&)>;

    EdsCalendarConnection(QString uid, std::shared_ptr<EdsCalendarSession> session);
    // Stops, and waits for nothing.
    ~EdsCalendarConnection();
    EdsCalendarConnection(const EdsCalendarConnection&) = delete;
    EdsCalendarConnection& operator=(const EdsCalendarConnection&) = delete;

    // Any thread: reads the calendar's occurrences that overlap [start, end), with recurrences
    // expanded by the store, floating and all-day times in the zone `zoneId` (UTC when libical does
    // not know it); the calendar is opened first when it is not open. While a read again (see
    // `readAgain`) runs, this read follows it. False, and nothing is asked, while an earlier read is
    // still under way (an open that goes on, or a backend that holds a read) or once stopped. What a read gives is kept
    // in the session as what the calendar last gave, and a change that nobody waited for any more is reported through
    // the session's watches.
    bool read(ESourceRegistry* registry, Instant start, Instant end, QByteArray zoneId, Answer answer);
    // Any thread: reads the calendar as `read` does, for nobody: at once, or once the read under way
    // has ended, which may have looked before a change the calendar just reported. What it gives is
    // kept, and reported through the session's watches when new.
    void readAgain(ESourceRegistry* registry, Instant start, Instant end, QByteArray zoneId);

    // Any thread: what the calendar waits for is cancelled, and its thread ends after it, closing the
    // calendar.
    void stop();
    // After `stop`: waits until the thread has ended, at most until `deadline`; false when it has
    // not, and is left to run out.
    bool finish(std::chrono::steady_clock::time_point deadline);

    struct State;

private:
    std::shared_ptr<State> state_;
    EdsJobThread thread_;
};

} // namespace vantory
