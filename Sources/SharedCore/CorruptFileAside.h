#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A file that could not be read, kept under a name of its own beside it when a new file takes its
// place: "<file>.corrupt-<UTC time>", with "-2", "-3"… when that name is taken. Users and support
// look for it there.
namespace vantory::CorruptFileAside {

// Puts the new file, whole on the disk under the name `temporary`, in the place of the entry at
// `path`, and keeps that entry itself under the free name: a link, a FIFO or a folder as it is,
// never what a link leads to. Where the file system can give the entry a second name or trade two
// names in one step, `path` holds the one or the other at every moment, so a kill never empties
// it: the entry gets its second name as a hard link before the new file is renamed over it, or,
// where it cannot have one (a folder, another owner's file, a file system without hard links),
// the new file takes the free name and then trades names with the entry in one step. A file
// system that can do neither (exFAT, some FUSE file systems) has the entry moved away before the
// new file takes its place: a kill between the two leaves `path` empty with both beside it, which
// `replacementCutOff` recognises, and so does a failure to move the entry back. Otherwise, on
// failure, `path` is as it was, a kept name holds nothing but the entry (the new file may be
// dropped), and the reason that stopped the write is returned. Matches AtomicFile::Replace. On
// success `keptAs`, when given, receives the kept name's last part ("defaults.json.corrupt-…"), the
// name the user is told to look for.
[[nodiscard]] std::optional<QString> replace(const QByteArray& temporary, const QByteArray& path,
                                             QString* keptAs = nullptr);

// Whether nothing is at `path` while a replacement cut off between its two renames left both of
// its entries beside it: the unreadable one under its kept name and a temporary file of a write
// of `path`. Either alone is no sign of one: a write killed before its rename leaves only the
// temporary, and an entry kept by an earlier replacement stays after the user deleted the file.
// Gives the newest kept name's last part when so.
std::optional<QString> replacementCutOff(const QString& path);

} // namespace vantory::CorruptFileAside
