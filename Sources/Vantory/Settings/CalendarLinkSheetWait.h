#pragma once

#include "SharedCore/FileLogger.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>

namespace vantory {

class CalendarLinkSheetModel;

// At quit: waits until no calendar-link sheet's keyring write or save runs, or at most the
// patience however they stand, then dismisses every sheet shown and emits `finished`, once. The
// sheets are looked at from the event loop, never inside `start`, and again each time a busy
// sheet's work moves on. An Add or Save that the patience cut off is logged, by the link's name.
//
//   auto* wait = new CalendarLinkSheetWait(3s, this);
//   connect(wait, &CalendarLinkSheetWait::finished, this, [] { ... });
//   wait->start();
//
// GUI thread only.
class CalendarLinkSheetWait final : public QObject {
    Q_OBJECT

public:
    explicit CalendarLinkSheetWait(std::chrono::milliseconds patience, QObject* parent = nullptr);

    // Starts the wait; later calls change nothing.
    void start();

Q_SIGNALS:
    // The sheets are idle or the patience ran out; they have been dismissed.
    void finished();

private:
    void look();
    void finish();

    const FileLogger log_{LogCategory::calendarLinks};
    QTimer patience_;
    // The busy sheets' models whose changes bring another look.
    QSet<const CalendarLinkSheetModel*> followed_;
    bool started_ = false;
    bool finished_ = false;
};

} // namespace vantory
