/*
 * Loads and saves the reminders' record as JSON bytes under one fixed key, keeping "nothing
 * stored" apart from "stored but unreadable".
 */
#include "LauncherCore/Reminders/NotificationStateStore.h"

namespace vantory::NotificationStateStore {

LoadResult load(const KeyValueStore& store)
{
    const QString storeKey = QString::fromUtf16(key);
    // Asked first, so that an empty result from data() below can be reported as an error instead
    // of passing for a missing record.
    if (!store.contains(storeKey))
        return {};
    const std::optional<QByteArray> data = store.data(storeKey);
    if (!data)
        return {std::nullopt, QStringLiteral("the stored record is not data")};
    PersistedNotificationState::DecodeResult decoded = PersistedNotificationState::fromJson(*data);
    if (!decoded.state)
        return {std::nullopt, decoded.error};
    return {std::move(decoded.state), std::nullopt};
}

std::optional<QString> save(const PersistedNotificationState& state, KeyValueStore& store)
{
    return store.set(QString::fromUtf16(key), state.toJson());
}

} // namespace vantory::NotificationStateStore
