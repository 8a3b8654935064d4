#pragma once

#include "LauncherCore/Launching/MeetingPlatformUsage.h"
#include "SharedCore/KeyValueStore.h"

#include <QString>

#include <optional>

namespace vantory::MeetingPlatformUsageStore {

inline constexpr const char16_t* key = u"vantory.meetingPlatformUsage";

// A data value holding compact JSON:
// {"sightings": {"<meeting id>": {"platformID": "zoom", "startDate": "2025-03-04T09:30:00Z"}},
//  "starts": {"meet": ["2025-03-04T09:30:00Z", …]}}.
// A missing or null "sightings" or "starts" reads as empty and unknown members are skipped; any
// other fault reads as the empty record, leaving the stored value as it is until the next save.
MeetingPlatformUsage load(const KeyValueStore& defaults);
// Nothing on success, else why the file was not written.
[[nodiscard]] std::optional<QString> save(const MeetingPlatformUsage& usage, KeyValueStore& defaults);

} // namespace vantory::MeetingPlatformUsageStore
