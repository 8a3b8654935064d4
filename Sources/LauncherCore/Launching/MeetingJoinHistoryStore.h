#pragma once

#include "LauncherCore/Launching/MeetingJoinHistory.h"
#include "SharedCore/KeyValueStore.h"

#include <QString>

#include <optional>

namespace vantory::MeetingJoinHistoryStore {

inline constexpr const char16_t* key = u"vantory.meetingJoinHistory";

// A data value holding compact JSON: {"joins": {"<title key>": ["2025-03-04T09:30:00Z", …]}}.
// Anything else under the key (absent, not data, not that form, a date with a fraction or an
// offset) reads as the empty history and stays stored until the next save replaces it.
MeetingJoinHistory load(const KeyValueStore& defaults);
// Nothing on success, else why the file was not written.
[[nodiscard]] std::optional<QString> save(const MeetingJoinHistory& history, KeyValueStore& defaults);

} // namespace vantory::MeetingJoinHistoryStore
