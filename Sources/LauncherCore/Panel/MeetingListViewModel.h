#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Panel/MeetingListLoadState.h"
#include "LauncherCore/Repository/MeetingRepository.h"
#include "LauncherCore/Repository/MeetingSnapshot.h"
#include "SettingsCore/Record/LauncherSettings.h"
#include "SharedCore/Instant.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>

namespace vantory {

// Owns the current meeting snapshot for the whole application. GUI thread only: the load state
// and the reads under way are touched nowhere else, so nothing is locked.
class MeetingListViewModel : public QObject {
    Q_OBJECT
public:
    // Called once per read, at its start, so each read sees the settings of that moment.
    using SettingsProvider = std::function<LauncherSettings()>;
    using Clock = std::function<Instant()>;

    // Does not refresh.
    MeetingListViewModel(std::shared_ptr<MeetingRepository> repository, SettingsProvider settingsProvider,
                         Clock clock = &Instant::now, QObject* parent = nullptr);

    const MeetingListLoadState& loadState() const { return loadState_; }
    // The loaded snapshot, or the empty one before the first refresh has published.
    const MeetingSnapshot& snapshot() const;
    const std::optional<Meeting>& nextMeeting() const { return snapshot().nextMeeting; }
    // Every meeting of the snapshot once (MeetingTimelineIdentity::allSnapshotMeetings): what the
    // timeline lists and what the full refresh and the reminder pass look at.
    QList<Meeting> allSnapshotMeetings() const;

    // Reads and publishes a fresh snapshot. At most one read runs at a time: a calendar slow to
    // answer would otherwise have reads pile up behind it, none of them shown before the next one
    // starts. A refresh asked for while a read runs is served by one more read after it, which
    // every request made meanwhile shares. Every read is published as it completes. Returns once
    // the read that serves this refresh has completed.
    QCoro::Task<> refresh();
    // While a read is slow to answer: publishes, still refreshing, the snapshot of the meetings the
    // provider has in hand (MeetingRepository::snapshotInHand), so that what goes by the time has
    // them to go on; it keeps the time of reading of the snapshot it replaces, since nothing in it
    // was read. Publishes nothing when no read is under way any more or one completed meanwhile
    // (the fresh read wins), when the provider cannot tell, or when nothing was loaded yet and
    // nothing is in hand (the list keeps its placeholder rather than say there is nothing).
    QCoro::Task<> showMeetingsInHand();

    // Calls `handler` with the current state now and after every change, while `context` lives.
    QMetaObject::Connection subscribe(QObject* context, std::function<void(const MeetingListLoadState&)> handler);

Q_SIGNALS:
    // Emitted after every write of the load state, also when a refresh starts before anything was
    // loaded and the value stays the same.
    void loadStateChanged(const vantory::MeetingListLoadState& state);

private:
    // One read, published; then the follow-up asked for meanwhile, if any, runs on its own.
    QCoro::Task<> read();
    QCoro::Task<> readFollowUp(std::shared_ptr<QPromise<void>> served);
    void setLoadState(MeetingListLoadState state);

    std::shared_ptr<MeetingRepository> repository_;
    SettingsProvider settingsProvider_;
    Clock clock_;
    MeetingListLoadState loadState_;
    bool reading_ = false;
    qint64 completedReads_ = 0;
    // The read after the current one, once a refresh has asked for it: finished when it completes.
    std::shared_ptr<QPromise<void>> followUp_;
};

} // namespace vantory
