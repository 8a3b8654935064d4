#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Replacing a file so that it is either the whole old file or the whole new one, even on a full
// disk or when the process dies half-way.
namespace vantory::AtomicFile {

// Called once the new content is whole on the disk, just before it replaces the file; an error
// it gives stops the write there.
using BeforeReplace = std::function<std::optional<QString>()>;

// Writes `bytes` to a new file beside `path` (mode `mode`, exactly) and renames it over `path`.
// The entry at `path` itself is replaced: a link, a FIFO or a device node there is never
// followed or opened, so nothing outside the folder changes. Every write, the flush to the disk
// and the rename are checked: on any failure the temporary file is removed, `path` keeps its
// previous content byte for byte, and the reason ("No space left on device") is returned.
[[nodiscard]] std::optional<QString> write(const QString& path, QByteArrayView bytes, int mode,
                                           const BeforeReplace& beforeReplace = {});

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

} // namespace vantory::AtomicFile
