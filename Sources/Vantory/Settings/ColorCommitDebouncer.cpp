/*
 * Keeps one waiting colour with its commit callback and restarts a timer for each new one, so a
 * run of quick changes ends in one commit. The timer and direct callers both go through flush;
 * dropping the timer handle cancels the wait.
 */
#include "Vantory/Settings/ColorCommitDebouncer.h"

#include <QPointer>

namespace vantory {

ColorCommitDebouncer::ColorCommitDebouncer(Schedule schedule, QObject* parent)
    : QObject(parent),
      schedule_(std::move(schedule))
{
}

void ColorCommitDebouncer::update(const QString& hex, const QString& current, Commit commit)
{
    scheduled_.reset();
    if (hex.compare(current, Qt::CaseInsensitive) == 0) {
        setPending(std::nullopt, nullptr);
        return;
    }
    setPending(hex, std::move(commit));
    // Weakly held: a control closed meanwhile has nothing left to hand on.
    QPointer<ColorCommitDebouncer> self(this);
    // Changes at 0, 100 and 200 ms give one commit at about 500 ms.
    scheduled_ = schedule_(delayMSecs, [self] {
        if (!self)
            return;
        self->scheduled_.reset();
        self->flush();
    });
}

void ColorCommitDebouncer::flush()
{
    scheduled_.reset();
    if (!pendingHex_ || !commit_)
        return;
    const QString hex = *pendingHex_;
    const Commit commit = std::move(commit_);
    // Cleared before the callback runs, so a colour that the callback itself passes to update is
    // not wiped here.
    setPending(std::nullopt, nullptr);
    commit(hex);
}

void ColorCommitDebouncer::cancel()
{
    scheduled_.reset();
    setPending(std::nullopt, nullptr);
}

ViewClock::Timer ColorCommitDebouncer::sleepingScheduler(qint64 msecs, std::function<void()> action)
{
    return ViewClock::system().after(msecs, std::move(action));
}

void ColorCommitDebouncer::setPending(std::optional<QString> hex, Commit commit)
{
    commit_ = std::move(commit);
    if (pendingHex_ == hex)
        return;
    pendingHex_ = std::move(hex);
    Q_EMIT pendingHexChanged();
}

} // namespace vantory
