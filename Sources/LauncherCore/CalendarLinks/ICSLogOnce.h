#pragma once

#include <QStringView>
#include <QtGlobal>

namespace vantory::ICSLogOnce {

// A process-wide gate so that a feed repeating one problem in every event, on every refresh,
// writes its warning once. It remembers 64-bit hashes of (key, message) pairs, never the texts;
// at most `capacity` of them, forgetting all at once when a new pair arrives at a full set.
inline constexpr qsizetype capacity = 1024;

// True the first time the pair is seen since the set was last emptied. Safe from any thread;
// callers build and write their log line only on true, outside the gate.
bool first(QStringView key, QStringView message);

// FNV-1a 64 over the key's UTF-8 bytes, one zero byte, and the message's UTF-8 bytes.
quint64 hash(QStringView key, QStringView message);

// Empties the set, so that each test starts from a fresh process's state.
void resetForTesting();

} // namespace vantory::ICSLogOnce
