/*
 * Publishes meeting snapshots read by coroutines and lets requests that overlap a read share one
 * later read. refresh() either runs read() or waits on the followUp_ promise; read() publishes,
 * then hands that promise to readFollowUp(), which reads again and finishes it. reading_ stays
 * true across the hand-over, so no other read can start in between. Other code can change the
 * members at a co_await or while loadStateChanged handlers run, which is why the order around
 * those points matters.
 */
#include "LauncherCore/Panel/MeetingListViewModel.h"

#include "LauncherCore/Panel/MeetingTimelineIdentity.h"

#include <QCoro/QCoroFuture>

#include <QFuture>
#include <QPointer>
#include <QThread>

#include <utility>

namespace vantory {

MeetingListViewModel::MeetingListViewModel(std::shared_ptr<MeetingRepository> repository,
                                           SettingsProvider settingsProvider, Clock clock, QObject* parent)
    : QObject(parent),
      repository_(std::move(repository)),
      settingsProvider_(std::move(settingsProvider)),
      clock_(std::move(clock))
{
}

const MeetingSnapshot& MeetingListViewModel::snapshot() const
{
    return loadState_.snapshot() ? *loadState_.snapshot() : MeetingSnapshot::empty();
}

QList<Meeting> MeetingListViewModel::allSnapshotMeetings() const
{
    return MeetingTimelineIdentity::allSnapshotMeetings(snapshot());
}

QCoro::Task<> MeetingListViewModel::refresh()
{
    Q_ASSERT(QThread::currentThread() == thread());
    MeetingListLoadState started = loadState_;
    started.refreshStarted();
    setLoadState(std::move(started));
    if (reading_) {
        // The read under way may have taken its settings before this request's reason for it.
        if (!followUp_) {
            followUp_ = std::make_shared<QPromise<void>>();
            followUp_->start();
        }
        QFuture<void> served = followUp_->future(); // named: see MeetingRepository::snapshot
        co_await served;
        co_return;
    }
    reading_ = true;
    auto reading = read();
    co_await reading;
}

QCoro::Task<> MeetingListViewModel::read()
{
    const LauncherSettings settings = settingsProvider_();
    const Instant now = clock_();
    // The local pointer keeps the repository alive during the wait, and self tells whether the
    // view model was destroyed meanwhile; after the wait members are reached only through self.
    const std::shared_ptr<MeetingRepository> repository = repository_;
    const QPointer<MeetingListViewModel> self(this);
    QCoro::Task<MeetingSnapshot> reading = repository->snapshot(now, settings);
    MeetingSnapshot snapshot = co_await reading;
    if (!self)
        co_return;
    ++self->completedReads_;
    self->setLoadState(MeetingListLoadState::loaded(std::move(snapshot), self->followUp_ != nullptr));
    // Taken after the publication: a refresh asked for by what it set off is served by the next read.
    std::shared_ptr<QPromise<void>> followUp = std::exchange(self->followUp_, nullptr);
    self->reading_ = followUp != nullptr;
    // Not awaited, so the refresh served by this read returns without waiting for the next one.
    if (followUp)
        self->readFollowUp(std::move(followUp));
}

QCoro::Task<> MeetingListViewModel::readFollowUp(std::shared_ptr<QPromise<void>> served)
{
    auto reading = read();
    co_await reading;
    // No member is touched after the wait, since the view model may be gone; the promise belongs
    // to this coroutine and still releases the waiting refreshes.
    served->finish();
}

QCoro::Task<> MeetingListViewModel::showMeetingsInHand()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!reading_)
        co_return;
    const qint64 completedBefore = completedReads_;
    const std::shared_ptr<MeetingRepository> repository = repository_;
    const QPointer<MeetingListViewModel> self(this);
    QCoro::Task<std::optional<MeetingSnapshot>> asking = repository->snapshotInHand(clock_(), settingsProvider_());
    std::optional<MeetingSnapshot> inHand = co_await asking;
    // reading_ alone does not show that the same read is still running, because it stays true when
    // a follow-up takes over; the unchanged completedReads_ does.
    if (!self || !inHand || !self->reading_ || self->completedReads_ != completedBefore)
        co_return;
    // Hidden meetings count as something in hand, even when there is none to list.
    const bool holdsNoMeeting =
        MeetingTimelineIdentity::allSnapshotMeetings(*inHand).isEmpty() && inHand->hiddenCount == 0;
    if (!self->loadState_.hasLoaded() && holdsNoMeeting)
        co_return;
    // Nothing was read for them: the list still says when the calendars were last read.
    inHand->calendarsReadAt = self->snapshot().calendarsReadAt;
    self->setLoadState(MeetingListLoadState::loaded(std::move(*inHand), true));
}

QMetaObject::Connection MeetingListViewModel::subscribe(QObject* context,
                                                        std::function<void(const MeetingListLoadState&)> handler)
{
    // Called before connecting, so a change the handler itself makes during this first call is not
    // delivered to it.
    handler(loadState_);
    return connect(this, &MeetingListViewModel::loadStateChanged, context, std::move(handler));
}

void MeetingListViewModel::setLoadState(MeetingListLoadState state)
{
    loadState_ = std::move(state);
    Q_EMIT loadStateChanged(loadState_);
}

} // namespace vantory
