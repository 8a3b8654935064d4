#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace vantory {

// Notices every setting of the wall clock, including the jump on resume, through a timer file
// descriptor armed far in the future with TFD_TIMER_CANCEL_ON_SET: the kernel wakes it only when the
// clock is set, so it costs nothing while the clock runs normally. GUI thread.
class ClockChangeWatcher : public QObject {
    Q_OBJECT
public:
    explicit ClockChangeWatcher(QObject* parent = nullptr);
    ~ClockChangeWatcher() override;

    // False when the kernel offers no such timer (the clock changes then go unnoticed).
    bool isActive() const { return notifier_ && notifier_->isEnabled(); }

Q_SIGNALS:
    void clockChanged();

private:
    bool arm();
    void readPending();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace vantory
