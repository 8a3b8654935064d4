#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantory {

// Status codes of keyring calls. They keep the numbers of the classic keychain status codes of the
// same meaning, so a status names one condition wherever it is stored, logged or compared; the
// Secret Service layer maps its errors onto them. 0 is success.
namespace KeychainStatus {

inline constexpr qint32 success = 0;
// Prompt dismissed by the user.
inline constexpr qint32 userCanceled = -128;
// Access refused by the keyring service.
inline constexpr qint32 authFailed = -25293;
// No keyring service answers on the session bus.
inline constexpr qint32 notAvailable = -25291;
// No item matches.
inline constexpr qint32 itemNotFound = -25300;
// The item's collection is locked and the call may not ask the user to unlock it.
inline constexpr qint32 interactionNotAllowed = -25308;
// The call would need the user, and no prompt can be shown.
inline constexpr qint32 interactionRequired = -25315;
// The item belongs to another program and may not be changed. The Secret Service has no owners,
// so no call here reports it; the clean-up still handles it.
inline constexpr qint32 invalidOwnerEdit = -25244;
// The service answered with something the store cannot use.
inline constexpr qint32 decodeFailed = -26275;
// Any other failure of the service or the bus.
inline constexpr qint32 internalFailure = -2070;

// The user's words for a status, or nothing for a code without its own text.
std::optional<QString> message(qint32 status);

} // namespace KeychainStatus
} // namespace vantory
