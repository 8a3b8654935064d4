#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vantory {

// Keeps a second copy of the application from running: an advisory lock on
// $XDG_DATA_HOME/Vantory/<identifier>.lock, held from start-up until quit. The file is never
// written or deleted; the system drops the lock when the process ends, however it ends, so a
// file left by a killed copy never blocks the next start. The descriptor is closed on exec, so no
// program the application launches holds the lock after it quits.
class SingleInstanceGuard {
public:
    static constexpr const char16_t* applicationIdentifier = u"com.vantory.app";

    // Builds the lock path and creates its folder (mode 0700 when new); nothing when there is no
    // data folder or the folder cannot be created. Does not open the file.
    static std::optional<SingleInstanceGuard> make(const QString& identifier, const QString& dataFolder);
    // In the user's data folder ($XDG_DATA_HOME).
    static std::optional<SingleInstanceGuard> make(const QString& identifier);

    SingleInstanceGuard(SingleInstanceGuard&& other) noexcept;
    SingleInstanceGuard& operator=(SingleInstanceGuard&&) = delete;
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;
    // Releases the lock when it is still held.
    ~SingleInstanceGuard();

    const QString& lockPath() const { return lockPath_; }
    // The open lock file; -1 while it is not open.
    int descriptor() const { return descriptor_; }

    // Opens the file (created 0600) and takes the exclusive lock without waiting. False when the
    // file cannot be opened or another process holds the lock; the file is closed again then.
    bool acquire();
    // The same, waiting up to `msecs` for another process to let go of the lock (a copy on its way
    // out), looking again every few milliseconds. Between looks it asks `keepWaiting`, where given,
    // and gives up when that says no.
    bool acquireWithin(int msecs, const std::function<bool()>& keepWaiting = {});
    // Drops the lock and closes the file; nothing when it is not open.
    void release();

private:
    explicit SingleInstanceGuard(QString lockPath) : lockPath_(std::move(lockPath)) { }

    QString lockPath_;
    int descriptor_ = -1;
};

} // namespace vantory
