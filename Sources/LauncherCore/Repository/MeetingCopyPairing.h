#pragma once

#include "LauncherCore/Repository/MeetingCopyRanking.h"
#include "LauncherCore/Repository/MeetingPoolEntry.h"

#include <QList>

namespace vantory::MeetingDeduplication {

// Copies of one UID group, one list per calendar.
using PerCalendar = QList<QList<Index>>;

// Pairs the copies of one UID group across calendars and merges each pairing into the pool.
class MeetingCopyPairing {
public:
    MeetingCopyPairing(MeetingCopyStore& copies, MeetingCopyRanking& ranking, MeetingPool& pool, qint64& work);

    // Pairs the copies of `lists`, each calendar's copies in rank order. Copies with the same join
    // link pair first, copies without one fill the rows that lack their calendar; rows over
    // disjoint calendars may then share a slot, and each slot merges into the pool. With
    // `onlyPairs` a copy left alone in its slot is not pooled but returned, in its calendar's list.
    PerCalendar pair(const PerCalendar& lists, bool onlyPairs);

private:
    struct RowElement {
        qsizetype calendar = 0; // index within the UID group
        Index copy = 0;
    };
    using Row = QList<RowElement>;

    void addNth(const PerCalendar& lists, QList<Row>& rows);

    MeetingCopyStore& copies_;
    MeetingCopyRanking& ranking_;
    MeetingPool& pool_;
    qint64& work_;
};

} // namespace vantory::MeetingDeduplication
