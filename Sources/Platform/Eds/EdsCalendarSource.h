#pragma once

#include <QString>

#include <optional>

namespace vantory {

// A calendar of the EDS registry: a source with the calendar extension.
struct EdsCalendarSource {
    QString uid;
    QString displayName;
    // The display name of the parent source (the account, or "On This Computer").
    QString parentDisplayName;
    // The selectable extension's colour, as the registry stores it.
    std::optional<QString> color;

    friend bool operator==(const EdsCalendarSource&, const EdsCalendarSource&) = default;
};

} // namespace vantory
