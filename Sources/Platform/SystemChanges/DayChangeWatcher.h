#pragma once

#include "SharedCore/Instant.h"
#include "SharedCore/SystemTimeZone.h"

#include <QDate>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

#include <functional>

namespace vantory {

// Where the day watcher reads the time and the zone: the system's, or fixed ones in tests.
struct DayChangeClock {
    std::function<Instant()> now = &Instant::now;
    std::function<QTimeZone()> timeZone = &currentSystemTimeZone;
};

// Signals when local midnight passes, in the system's zone of that moment. One timer to the next
// midnight; the timer stands still while the computer sleeps and knows nothing of clock or zone
// changes, so its owner calls `rearm` after those, which also reports a day that changed meanwhile.
// GUI thread.
class DayChangeWatcher : public QObject {
    Q_OBJECT
public:
    explicit DayChangeWatcher(DayChangeClock clock = {}, QObject* parent = nullptr);

    // Aims the timer at the next midnight from now; signals first when the day is no longer the
    // one seen last.
    void rearm();

    // Milliseconds from `now` to the next start of a day in `zone` (at least 1).
    static qint64 msecsToNextDay(Instant now, const QTimeZone& zone);

Q_SIGNALS:
    void dayChanged();

private:
    void fire();

    DayChangeClock clock_;
    QTimer timer_;
    QDate lastDay_;
};

} // namespace vantory
