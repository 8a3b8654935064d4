#pragma once

#include <QString>

#include <optional>

namespace vantory {

// The calendar link whose feed occurrences become meetings.
struct CalendarLinkContext {
    // "ics:" and the link's UUID.
    QString calendarID;
    // The link's display name.
    QString name;
    // The owner address configured for the link, as the user typed it.
    std::optional<QString> ownerEmail;

    friend bool operator==(const CalendarLinkContext&, const CalendarLinkContext&) = default;
};

} // namespace vantory
