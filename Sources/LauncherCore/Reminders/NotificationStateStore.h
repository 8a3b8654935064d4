#pragma once

#include "LauncherCore/Reminders/PersistedNotificationState.h"
#include "SharedCore/KeyValueStore.h"

#include <QString>

#include <optional>

// Keeps the reminders' PersistedNotificationState in the user's key-value store.
namespace vantory::NotificationStateStore {

inline constexpr const char16_t* key = u"vantory.notificationState";

struct LoadResult {
    // Nothing when no record is stored or it could not be read.
    std::optional<PersistedNotificationState> state;
    // Why a stored record could not be read; nothing when there was none or it was read. The
    // unreadable record stays in place until the next save replaces it.
    std::optional<QString> error;
};

LoadResult load(const KeyValueStore& store);

// Replaces the stored record. Returns why it could not be written, or nothing.
[[nodiscard]] std::optional<QString> save(const PersistedNotificationState& state, KeyValueStore& store);

} // namespace vantory::NotificationStateStore
