#pragma once

#include "LauncherCore/Meetings/Meeting.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantory::MeetingDeduplicator {

// Merges the copies of one meeting that several calendars hold (several accounts, a delegate, a
// calendar link beside the system store) into the copy best to show. The winner keeps all its own
// fields; it only borrows a join link (with its platform) from a losing copy when it has none,
// and lists every absorbed copy's id in `mergedCopyIDs`. Two copies of one calendar are never
// merged with each other.
//
// Copies are found first by (external UID, original occurrence date), then by (title key, start,
// end, join link). `linkOrder` is the calendar ids of the settings' calendar links in their order
// (an earlier link's copy is preferred); `isShown` tells whether the user's filters (dismissals
// aside) would show a copy, and may be called several times per meeting. `work` only grows: by
// one per comparison of copies or keys and per copy placed while pairing, so a caller can measure
// the effort of a call. The order of the result carries no meaning. A list moved in is reused.
QList<Meeting> merge(QList<Meeting> meetings, const QStringList& linkOrder,
                     const std::function<bool(const Meeting&)>& isShown, qint64& work);
QList<Meeting> merge(QList<Meeting> meetings, const QStringList& linkOrder,
                     const std::function<bool(const Meeting&)>& isShown);

} // namespace vantory::MeetingDeduplicator
