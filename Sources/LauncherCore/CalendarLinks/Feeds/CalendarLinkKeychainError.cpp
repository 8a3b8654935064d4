/*
 * Turns the status of a failed keyring call into text, keeping the number visible even when the
 * status has no message.
 */
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkKeychainError.h"

#include "LauncherCore/CalendarLinks/Feeds/KeychainStatus.h"

namespace vantory {

QString CalendarLinkKeychainError::errorDescription() const
{
    const QString text = KeychainStatus::message(status).value_or(QStringLiteral("Keyring error"));
    return text + QStringLiteral(" (") + QString::number(status) + QLatin1Char(')');
}

} // namespace vantory
