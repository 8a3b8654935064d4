/*
 * Maps each known status to a fixed English sentence through one switch, without state. A new
 * status constant needs its own case here to get a text.
 */
#include "LauncherCore/CalendarLinks/Feeds/KeychainStatus.h"

namespace vantory::KeychainStatus {

std::optional<QString> message(qint32 status)
{
    switch (status) {
    case success:
        return QStringLiteral("No error.");
    case userCanceled:
        return QStringLiteral("The keyring prompt was dismissed.");
    case authFailed:
        return QStringLiteral("The keyring refused access to the item.");
    case notAvailable:
        return QStringLiteral("No keyring service is running.");
    case itemNotFound:
        return QStringLiteral("The item could not be found in the keyring.");
    case interactionNotAllowed:
        return QStringLiteral("The keyring is locked.");
    case interactionRequired:
        return QStringLiteral("The keyring needs to be unlocked.");
    case invalidOwnerEdit:
        return QStringLiteral("The keyring item belongs to another application.");
    case decodeFailed:
        return QStringLiteral("The keyring sent an answer that could not be read.");
    case internalFailure:
        return QStringLiteral("The keyring service failed.");
    // Codes without a case give nothing rather than a general text, so the caller can tell them
    // apart: -128 gives the dismissed-prompt sentence, -1 gives nothing.
    default:
        return std::nullopt;
    }
}

} // namespace vantory::KeychainStatus
