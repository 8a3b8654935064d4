/*
 * Tracks per id a count of writes, a deletion mark and a list of waiting promises, all under one
 * mutex. A successful claimForDelete must be followed by deleteEnded, or writers of that id wait
 * on; each finished writeStarted needs one writeEnded.
 */
#include "LauncherCore/CalendarLinks/Feeds/KeychainWriteRegistry.h"

#include <QCoro/QCoroFuture>

#include <QMutexLocker>

namespace vantory {

QCoro::Task<> KeychainWriteRegistry::writeStarted(Uuid id)
{
    for (;;) {
        QFuture<bool> resumed;
        {
            QMutexLocker lock(&mutex_);
            if (registerWrite(id))
                co_return;
            // Tested and queued under one lock: a deletion cannot end unseen in between.
            auto waiter = std::make_shared<QPromise<bool>>();
            waiter->start();
            resumed = waiter->future();
            waiters_[id].append(std::move(waiter));
        }
        // Awaited with the lock released, so deleteEnded can take it. A false result sends the
        // writer round the loop, since another pass may have claimed the id meanwhile.
        const bool registered = co_await resumed;
        if (registered)
            co_return;
    }
}

void KeychainWriteRegistry::writeEnded(const Uuid& id)
{
    QMutexLocker lock(&mutex_);
    const auto found = writes_.find(id);
    if (found == writes_.end())
        return;
    // Two writes leave a count of 1 after the first end; the last end erases the entry, because
    // claimForDelete tests only whether the key exists.
    if (*found <= 1)
        writes_.erase(found);
    else
        --*found;
}

bool KeychainWriteRegistry::claimForDelete(const Uuid& id)
{
    QMutexLocker lock(&mutex_);
    if (writes_.contains(id) || deleting_.contains(id))
        return false;
    deleting_.insert(id);
    return true;
}

void KeychainWriteRegistry::deleteEnded(const Uuid& id)
{
    QList<std::shared_ptr<QPromise<bool>>> woken;
    {
        QMutexLocker lock(&mutex_);
        deleting_.remove(id);
        // Taken out under the lock but finished after it, so a resumed writer can lock the mutex
        // again.
        woken = waiters_.take(id);
    }
    for (const auto& waiter : woken) {
        waiter->addResult(false);
        waiter->finish();
    }
}

QSet<Uuid> KeychainWriteRegistry::writingIDs() const
{
    QMutexLocker lock(&mutex_);
    QSet<Uuid> ids;
    for (auto it = writes_.cbegin(); it != writes_.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

bool KeychainWriteRegistry::registerWrite(const Uuid& id)
{
    if (deleting_.contains(id))
        return false;
    ++writes_[id];
    return true;
}

} // namespace vantory
