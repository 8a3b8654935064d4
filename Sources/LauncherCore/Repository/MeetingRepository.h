#pragma once

#include "LauncherCore/Calendars/CalendarProviding.h"
#include "LauncherCore/Meetings/MeetingPhaseThresholds.h"
#include "LauncherCore/Repository/MeetingSnapshot.h"
#include "SettingsCore/Record/LauncherSettings.h"
#include "SharedCore/Instant.h"

#include <QCoro/QCoroTask>

#include <QTimeZone>

#include <memory>
#include <optional>

class QThreadPool;

namespace vantory {

// Turns the meetings of a calendar provider into the snapshot every view reads. The provider is
// asked on the caller's thread (its results come back there); the snapshot itself is computed on
// the repository's own single worker thread and handed back to the caller. Calls keep no state
// between them, so overlapping calls each compute their own snapshot; which one wins is the
// caller's decision.
class MeetingRepository {
public:
    // `calendar`: the zone days are counted in (Gregorian calendar); nothing means the system's
    // zone, read afresh at every snapshot. Only the thresholds' currentVisibility and endGrace
    // matter here.
    explicit MeetingRepository(std::shared_ptr<CalendarProviding> calendarProvider,
                               std::optional<QTimeZone> calendar = std::nullopt,
                               MeetingPhaseThresholds thresholds = MeetingPhaseThresholds::standard);
    ~MeetingRepository();
    MeetingRepository(const MeetingRepository&) = delete;
    MeetingRepository& operator=(const MeetingRepository&) = delete;

    // Never fails; an empty provider gives empty lists made at `now`. Its calendars count as read
    // at `now`, the read's start.
    QCoro::Task<MeetingSnapshot> snapshot(Instant now, LauncherSettings settings);
    // The same snapshot made of what the provider has in hand (CalendarProviding::meetingsInHand),
    // without waiting on any calendar; nothing when the provider cannot tell. Nothing in it was
    // read now, so its coverage is nothing (no meeting missing from it counts as gone) and it has
    // no time of reading.
    QCoro::Task<std::optional<MeetingSnapshot>> snapshotInHand(Instant now, LauncherSettings settings);

private:
    struct Request;
    // What a snapshot at these settings asks the provider for and builds with, taken at its start.
    Request request(const LauncherSettings& settings) const;
    static QCoro::Task<MeetingSnapshot> built(Request request, CalendarFetchResult fetched, Instant now,
                                              LauncherSettings settings);

    std::shared_ptr<CalendarProviding> calendarProvider_;
    std::optional<QTimeZone> fixedCalendar_;
    MeetingPhaseThresholds thresholds_;
    // A pool of one thread: snapshots are computed one after another, off the caller's thread.
    std::shared_ptr<QThreadPool> executor_;
};

} // namespace vantory
