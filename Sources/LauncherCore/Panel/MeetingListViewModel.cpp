#include "LauncherCore/Panel/MeetingListViewModel.h"

#include "LauncherCore/Panel/MeetingTimelineIdentity.h"

#include <QPointer>
#include <QThread>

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
    const qint64 generation = ++refreshGeneration_;
    MeetingListLoadState started = loadState_;
    started.refreshStarted();
    setLoadState(std::move(started));

    const LauncherSettings settings = settingsProvider_();
    const Instant now = clock_();
    const std::shared_ptr<MeetingRepository> repository = repository_;
    const QPointer<MeetingListViewModel> self(this);
    MeetingSnapshot snapshot = co_await repository->snapshot(now, settings);

    if (!self || generation != self->refreshGeneration_)
        co_return; // a newer refresh started meanwhile; it publishes
    self->setLoadState(MeetingListLoadState::loaded(std::move(snapshot), false));
}

QMetaObject::Connection MeetingListViewModel::subscribe(QObject* context,
                                                        std::function<void(const MeetingListLoadState&)> handler)
{
    handler(loadState_);
    return connect(this, &MeetingListViewModel::loadStateChanged, context, std::move(handler));
}

void MeetingListViewModel::setLoadState(MeetingListLoadState state)
{
    loadState_ = std::move(state);
    Q_EMIT loadStateChanged(loadState_);
}

} // namespace vantory
