#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkStatus.h"
#include "SharedCore/Uuid.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vantory {

// The feed store's cache folder: per link the last accepted body ("<UUID>.ics") and the link's
// status ("<UUID>.status.json"), and the statuses saved since the store was made, kept in memory.
// The folder is private to the user (0700) and made only when something is written. Without a
// folder (the system names no cache folder), or when the folder is a link, nothing is read and
// every write fails; a shared temporary folder never stands in for it.
//
// A refresh installs a downloaded feed only once its body is written here. So while a link's body
// cannot be written, every refresh downloads the feed, fails with "Couldn't save this calendar on
// your computer" and installs nothing: the link shows no events, or only those of the body still
// cached before, until a write succeeds. Only the saved statuses are kept in memory (below).
//
// The files are the store's own: a link, a FIFO, a device or anything else that is not a regular
// file reads as missing and is never followed or opened. A write replaces a link, a FIFO or a
// device there with a regular file inside the folder; a folder in a file's place cannot be
// replaced, so every write of that file fails. A body larger than a download may bring, or a
// status file far larger than the store writes, reads as missing too. Every write is atomic and
// checked to the end (a full disk fails it and leaves the previous file as it was). What a write
// cut off in an earlier run left (its temporary file) goes at the next write of that file, and
// all of them when the store starts.
//
// Used on the feed store's executor only, except the const reads of bodies, which work jobs may
// make from any thread: both files are replaced atomically, so a reader sees a whole file. The
// application's one running copy makes one store on the folder, so no other write of these files
// runs meanwhile.
class FeedCacheFiles {
public:
    explicit FeedCacheFiles(std::optional<QString> directory);

    const std::optional<QString>& directory() const { return directory_; }
    std::optional<QString> bodyPath(const Uuid& id) const;
    std::optional<QString> statusPath(const Uuid& id) const;

    // Makes the folder and its missing parents, private to the user, and keeps it so; true when
    // it is a folder now.
    bool ensureDirectory() const;

    bool hasBody(const Uuid& id) const;
    // Nothing when there is no body file or it cannot be read.
    std::optional<QByteArray> readBody(const Uuid& id) const;
    // Replaces the body file atomically; false when the folder or the file cannot be written.
    bool writeBody(const Uuid& id, const QByteArray& body) const;
    // True unless the body is known to equal the cached one: the sizes are compared first, then
    // the status's digest of the cached body, and only without one the bytes. Any doubt (no file,
    // no size, unreadable file) counts as different.
    bool cachedBodyDiffers(const Uuid& id, const QByteArray& body, const QString& digest,
                           const CalendarLinkStatus& status) const;
    // Copies one link's body file to another's, replacing it; false when that failed.
    bool copyBody(const Uuid& from, const Uuid& to) const;
    // Deletion failures (a missing file is the usual one) are ignored.
    void deleteBody(const Uuid& id) const;
    void deleteStatusFile(const Uuid& id) const;

    // The saved record when there is one, else the status file, else the empty status (a missing,
    // unreadable or undecodable file). Loading never puts anything into memory.
    CalendarLinkStatus loadStatus(const Uuid& id) const;
    // Keeps the status in memory first, whatever happens next, then writes the file atomically;
    // true when the file was written. A failed write keeps the previous file.
    bool saveStatus(const CalendarLinkStatus& status, const Uuid& id);
    bool hasSavedStatus(const Uuid& id) const { return statuses_.contains(id); }
    void forgetSavedStatus(const Uuid& id) { statuses_.remove(id); }
    QList<Uuid> savedStatusIDs() const { return statuses_.keys(); }

    // A file of the folder named by a link: the UUID and ".status.json" or ".ics".
    struct LinkFile {
        Uuid id;
        QString path;
    };
    // Every such file; other files are left out. Nothing when the folder cannot be listed.
    QList<LinkFile> linkFiles() const;
    // Removes the temporary files that writes of such files, cut off in an earlier run, left in
    // the folder; nothing else, and nothing in a folder that a link in its place leads to.
    void removeLeftovers() const;

private:
    std::optional<QString> pathFor(const Uuid& id, const char* suffix) const;
    // The path when the folder is a real one (not a link), for reading and deleting.
    std::optional<QString> usablePath(const Uuid& id, const char* suffix) const;

    std::optional<QString> directory_;
    QHash<Uuid, CalendarLinkStatus> statuses_;
};

} // namespace vantory
