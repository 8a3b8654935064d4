/*
 * Reads the status or the text out of whichever error the variant holds.
 */
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretError.h"

namespace vantory {

std::optional<qint32> CalendarLinkSecretError::keychainStatus() const
{
    if (const auto* keychain = std::get_if<CalendarLinkKeychainError>(&value))
        return keychain->status;
    return std::nullopt;
}

QString CalendarLinkSecretError::errorDescription() const
{
    // Every alternative needs an errorDescription() returning QString; otherwise this does not
    // compile.
    return std::visit([](const auto& error) { return error.errorDescription(); }, value);
}

} // namespace vantory
