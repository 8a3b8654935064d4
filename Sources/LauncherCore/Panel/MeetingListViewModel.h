#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Panel/MeetingListLoadState.h"
#include "LauncherCore/Repository/MeetingRepository.h"
#include "LauncherCore/Repository/MeetingSnapshot.h"
#include "SettingsCore/Record/LauncherSettings.h"
#include "SharedCore/Instant.h"

#include <QCoro/QCoroTask>

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace vantory {

// Owns the current meeting snapshot for the whole application. GUI thread only: the load state
// and the refresh counter are touched nowhere else, so nothing is locked.
class MeetingListViewModel : public QObject {
    Q_OBJECT
public:
    // Called once per refresh, at its start, so each refresh sees the settings of that moment.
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

    // Fetches and publishes a fresh snapshot. Of overlapping refreshes only the one started last
    // publishes, whichever finishes first; a superseded one ends without effect. Returns when this
    // refresh is over, published or not.
    QCoro::Task<> refresh();

    // Calls `handler` with the current state now and after every change, while `context` lives.
    QMetaObject::Connection subscribe(QObject* context, std::function<void(const MeetingListLoadState&)> handler);

Q_SIGNALS:
    // Emitted after every write of the load state, also when a refresh starts before anything was
    // loaded and the value stays the same.
    void loadStateChanged(const vantory::MeetingListLoadState& state);

private:
    void setLoadState(MeetingListLoadState state);

    std::shared_ptr<MeetingRepository> repository_;
    SettingsProvider settingsProvider_;
    Clock clock_;
    MeetingListLoadState loadState_;
    qint64 refreshGeneration_ = 0;
};

} // namespace vantory
