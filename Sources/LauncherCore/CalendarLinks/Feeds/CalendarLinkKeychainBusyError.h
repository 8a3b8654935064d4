#pragma once

#include <QString>

namespace vantory {

// A write, removal or listing that the interaction gate did not let start: a prompting call runs
// or waits (or, for a write, the keyring stayed busy past the start time-out). All values are equal.
struct CalendarLinkKeychainBusyError {
    QString errorDescription() const { return QStringLiteral("The keyring is busy; try again."); }

    friend bool operator==(const CalendarLinkKeychainBusyError&, const CalendarLinkKeychainBusyError&) = default;
};

} // namespace vantory
