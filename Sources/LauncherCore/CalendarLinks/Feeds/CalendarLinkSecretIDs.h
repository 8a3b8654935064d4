#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretError.h"
#include "SharedCore/Uuid.h"

#include <QSet>

#include <optional>

namespace vantory {

// The result of listing the links that have a stored address: the identifiers, or why the
// listing failed (then `ids` is empty and says nothing).
struct CalendarLinkSecretIDs {
    QSet<Uuid> ids;
    std::optional<CalendarLinkSecretError> error;

    bool succeeded() const { return !error.has_value(); }

    friend bool operator==(const CalendarLinkSecretIDs&, const CalendarLinkSecretIDs&) = default;
};

} // namespace vantory
