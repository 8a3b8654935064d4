#pragma once

#include "SharedCore/Uuid.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPromise>
#include <QSet>

#include <memory>

namespace vantory {

// Keeps the clean-up from deleting the address of a link that is being stored, and keeps a write
// from overlapping the deletion of the same link: while a write of a link is registered no pass
// claims it, and a write that starts while a pass deletes the link waits until that deletion has
// returned. Thread-safe; waiting writers resume on their own thread (it needs an event loop).
class KeychainWriteRegistry {
public:
    // Registers one write of `id`, first waiting while a deletion of it runs.
    QCoro::Task<> writeStarted(Uuid id);
    // Ends one registered write of `id`; an id without a registered write is left alone.
    void writeEnded(const Uuid& id);
    // True, and `id` marked as being deleted, when no write of it is registered and no deletion
    // of it runs.
    bool claimForDelete(const Uuid& id);
    // Ends a deletion and lets the writers waiting for it try again.
    void deleteEnded(const Uuid& id);
    // The ids with a registered write.
    QSet<Uuid> writingIDs() const;

private:
    bool registerWrite(const Uuid& id); // with the lock held

    mutable QMutex mutex_;
    QHash<Uuid, int> writes_;
    QSet<Uuid> deleting_;
    QHash<Uuid, QList<std::shared_ptr<QPromise<bool>>>> waiters_;
};

} // namespace vantory
