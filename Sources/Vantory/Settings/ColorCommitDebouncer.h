#pragma once

#include "Vantory/Shared/ViewClock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vantory {

// Holds back the colours a custom colour dialog reports while the user drags, and hands on only
// the one the user rests on: 0.3 s after the last change, or at once on `flush` (the popup closed).
// Changes settle the stored settings, so intermediate colours must never reach them. GUI thread only.
class ColorCommitDebouncer final : public QObject {
    Q_OBJECT

public:
    using Commit = std::function<void(const QString& hex)>;
    // Runs the action once after the delay unless the returned handle is dropped first.
    using Schedule = std::function<ViewClock::Timer(qint64 msecs, std::function<void()> action)>;

    static constexpr qint64 delayMSecs = 300;

    explicit ColorCommitDebouncer(Schedule schedule = &sleepingScheduler, QObject* parent = nullptr);

    // The colour waiting to be handed on; the dialog shows it before the host has it.
    const std::optional<QString>& pendingHex() const { return pendingHex_; }

    // A new colour from the dialog: restarts the wait. Coming back to `current` (compared without
    // case) drops the waiting colour, and nothing is handed on.
    void update(const QString& hex, const QString& current, Commit commit);
    // Hands on the waiting colour now, if there is one.
    void flush();
    // Drops the waiting colour.
    void cancel();

    // The real timers, on the steady clock.
    static ViewClock::Timer sleepingScheduler(qint64 msecs, std::function<void()> action);

Q_SIGNALS:
    void pendingHexChanged();

private:
    void setPending(std::optional<QString> hex, Commit commit);

    Schedule schedule_;
    ViewClock::Timer scheduled_;
    std::optional<QString> pendingHex_;
    Commit commit_;
};

} // namespace vantory
