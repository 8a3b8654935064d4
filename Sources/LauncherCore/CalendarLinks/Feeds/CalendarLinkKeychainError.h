#pragma once

#include <QString>
#include <QtGlobal>

namespace vantory {

// A keyring call that returned a failure status (KeychainStatus). Equal when the statuses are.
struct CalendarLinkKeychainError {
    qint32 status = 0;

    // The status's own text, or "Keyring error", then the status in decimal between parentheses:
    // "The keyring is locked. (-25308)". Never carries an address.
    QString errorDescription() const;

    friend bool operator==(const CalendarLinkKeychainError&, const CalendarLinkKeychainError&) = default;
};

} // namespace vantory
