#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkKeychainBusyError.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkKeychainError.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretRemovalFailed.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

namespace vantory {

// Why a write, removal or listing of stored addresses failed: one of the stores' error values.
struct CalendarLinkSecretError {
    using Value =
        std::variant<CalendarLinkKeychainError, CalendarLinkKeychainBusyError, CalendarLinkSecretRemovalFailed>;

    Value value;

    CalendarLinkSecretError(CalendarLinkKeychainError error) : value(error) { }
    CalendarLinkSecretError(CalendarLinkKeychainBusyError error) : value(error) { }
    CalendarLinkSecretError(CalendarLinkSecretRemovalFailed error) : value(error) { }

    // The status of a keyring call that failed; nothing for the other errors.
    std::optional<qint32> keychainStatus() const;
    bool isBusy() const { return std::holds_alternative<CalendarLinkKeychainBusyError>(value); }
    // The user's words; shown by the settings sheet, written into log lines.
    QString errorDescription() const;

    friend bool operator==(const CalendarLinkSecretError&, const CalendarLinkSecretError&) = default;
};

} // namespace vantory
