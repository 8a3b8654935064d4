#pragma once

#include "SharedCore/Uuid.h"

#include <QCoro/QCoroTask>

#include <QSet>

namespace vantory {

// What the clean-up of removed links needs of the feed store: the links it holds anything for,
// and the removal of one link's traces. Both are called on the GUI thread and resume their caller
// there; the store does the work on its own executor.
class CalendarLinkCacheCleaning {
public:
    // Ends the clean-up passes requested for the store without touching it.
    virtual ~CalendarLinkCacheCleaning();

    // The links for which the store holds state in memory or files in its cache folder.
    virtual QCoro::Task<QSet<Uuid>> knownIDs() = 0;
    // Deletes the link's cached feed and status files and forgets its state. File errors are the
    // store's to handle; the caller is told nothing.
    virtual QCoro::Task<> remove(Uuid id) = 0;
};

} // namespace vantory
