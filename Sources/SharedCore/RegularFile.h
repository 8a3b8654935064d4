#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>

// Reading a file that is meant to be a plain file of the application's or the user's. Anything
// else reads as missing: a FIFO would block the reader until a writer comes, a device never
// ends (and opening one may do something), a folder has no bytes.
namespace vantory::RegularFile {

enum class Links {
    follow, // a link to a regular file is read through (files the user may manage)
    refuse, // a link reads as missing (the application's own files)
};

// The size of the regular file at `path`; nothing for anything else or when there is none.
std::optional<qint64> size(const QString& path, Links links);

// The bytes of the regular file at `path`. Nothing when it is not one, when it holds more than
// `maxBytes` (checked before anything is read, so a huge file costs nothing), or when it cannot
// be read. Never blocks on a FIFO and never opens a device.
std::optional<QByteArray> read(const QString& path, Links links, qint64 maxBytes = std::numeric_limits<qint64>::max());

} // namespace vantory::RegularFile
