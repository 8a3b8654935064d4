#pragma once

#include <QString>

namespace vantory {

// A removal refused by the in-memory store while it is told to fail removals. All values are equal.
struct CalendarLinkSecretRemovalFailed {
    QString errorDescription() const { return QStringLiteral("The address could not be removed."); }

    friend bool operator==(const CalendarLinkSecretRemovalFailed&, const CalendarLinkSecretRemovalFailed&) = default;
};

} // namespace vantory
