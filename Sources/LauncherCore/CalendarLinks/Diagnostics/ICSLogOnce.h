#pragma once

#include "SharedCore/FileLogger.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>

namespace vantory::ICSLogOnce {

// A process-wide gate so that a feed repeating one problem in every event, on every refresh,
// writes its warning once. It remembers 64-bit hashes of (key, message) pairs, never the texts;
// at most `capacity` of them, forgetting the oldest when a new pair arrives at a full set.
inline constexpr qsizetype capacity = 1024;

// True the first time the pair is seen, or the first time since it was forgotten, when the
// current pass has room for its line (ICSWarningPass::admits; always without a pass): a pair is
// remembered only when its line is written, so a warning that one reading held back is written by
// a later one. Callers build and write their line exactly on true, outside the gate. Safe from any
// thread.
bool first(QStringView key, QStringView message);

// FNV-1a 64 over the key's UTF-8 bytes, one zero byte, and the message's UTF-8 bytes.
quint64 hash(QStringView key, QStringView message);

// Empties the set, so that each test starts from a fresh process's state.
void resetForTesting();

// The feed engine's logger: category "CalendarLinks", every line at the info level.
const FileLogger& log();

// Writes the message built by `message` the first time this process sees the pair of tag and
// UID, unless the current pass has written its share of lines; otherwise builds nothing.
void logOnce(QStringView uid, QStringView tag, const std::function<QString()>& message);

// The log form of a UID or TZID from a feed: the first four bytes of the SHA-256 of its UTF-8
// bytes as eight lower-case hexadecimal digits. Warnings show "UID #" or "TZID #" and this, never
// the identifier itself.
QString redactedUID(QStringView uid);

// A warning about one event as the log shows it: "UID #", the redacted UID, then `rest`.
QString uidWarning(QStringView uid, QStringView rest);

} // namespace vantory::ICSLogOnce
