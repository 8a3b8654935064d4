#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Replacing a file so that it is either the whole old file or the whole new one, even on a full
// disk or when the process dies half-way.
namespace vantory::AtomicFile {

// Puts the new file, whole on the disk under the name `temporary`, in the place of the entry at
// `target`, or gives the reason it could not. The plain replacement is one rename over it.
using Replace = std::function<std::optional<QString>(const QByteArray& temporary, const QByteArray& target)>;

// Writes `bytes` to a new file beside `path` (mode `mode`, exactly) and puts it in `path`'s place
// with `replace`. The entry at `path` itself is replaced: a link, a FIFO or a device node there is
// never followed or opened, so nothing outside the folder changes. Every write, the flush to the
// disk and the replacement are checked: on any failure `path` keeps its previous content byte for
// byte, the reason ("No space left on device") is returned, and the temporary file is removed,
// unless a replacement that failed half-way left nothing where an entry was: then the new file
// stays beside it, where the next launch finds it.
[[nodiscard]] std::optional<QString> write(const QString& path, QByteArrayView bytes, int mode,
                                           const Replace& replace = {});

// Whether a folder named by a link is the folder the link leads to.
enum class FolderLink {
    follow, // the user's folders: a dotfile manager may link the settings folder
    refuse, // the application's own (the feed cache): nothing where a link leads is touched
};

// A process that dies during `write` leaves its temporary file ("<name>.tmp-<random>") behind.
// These remove such leftovers in `folder`: regular files with exactly such a name whose <name>
// `isOwnFile` accepts. Nothing of any other name is touched, and no entry of the folder that is a
// link is followed or removed (a link named like a temporary stays, and so does what it leads to).
// The caller makes sure that no write of those files runs meanwhile in this process, since its
// temporary has the same form.
void removeLeftovers(const QString& folder, FolderLink folderLink,
                     const std::function<bool(QStringView fileName)>& isOwnFile);
// The leftovers of writes of the one file `path`.
void removeLeftovers(const QString& path, FolderLink folderLink);
// Whether writes of the one file `path` left any.
bool hasLeftovers(const QString& path, FolderLink folderLink);

} // namespace vantory::AtomicFile
