#pragma once

#include "LauncherCore/Repository/MeetingCopyPairing.h"

#include <span>

namespace vantory::MeetingDeduplication {

// Merges the copies of one event occurrence (one external UID and original occurrence date) into
// the pool. Two copies of one calendar are never merged with each other.
class MeetingUIDGroupMerge {
public:
    MeetingUIDGroupMerge(MeetingCopyStore& copies, MeetingCopyRanking& ranking, MeetingPool& pool, qint64& work);

    // `group` holds input meetings, at least two.
    void merge(std::span<const Index> group);

private:
    bool eachInACalendarOfItsOwn(std::span<const Index> group) const;
    void mergeOnePerCalendar(std::span<const Index> group);
    void poolSlot(std::span<const Index> slot);
    void mergePerCalendar(PerCalendar& lists);

    MeetingCopyStore& copies_;
    MeetingCopyRanking& ranking_;
    MeetingPool& pool_;
    qint64& work_;
    MeetingCopyPairing pairing_;
};

} // namespace vantory::MeetingDeduplication
