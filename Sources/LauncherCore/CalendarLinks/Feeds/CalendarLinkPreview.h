#pragma once

#include <QString>

#include <optional>

namespace vantory {

// What a check of a pasted feed address found.
struct CalendarLinkPreview {
    // The calendar name and colour ("#RRGGBB") the feed declares.
    std::optional<QString> name;
    std::optional<QString> colorHex;
    // Occurrences that start within the next 14 days.
    qint64 upcomingCount = 0;
    // False when the expansion behind the count stopped at a limit: the count is a lower bound.
    bool isComplete = true;

    friend bool operator==(const CalendarLinkPreview&, const CalendarLinkPreview&) = default;
};

} // namespace vantory
