#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSProperty.h"

#include <QString>

#include <optional>

namespace vantory {

// An ORGANIZER or ATTENDEE of a feed event, each text bounded in UTF-8 bytes.
struct ICSAttendee {
    static constexpr qsizetype maxEmailBytes = 320;
    static constexpr qsizetype maxNameBytes = 256;
    static constexpr qsizetype maxParameterBytes = 64;

    // Without "mailto:"; not lower-cased. Nothing when empty.
    std::optional<QString> email;
    // CN; nothing when missing or empty.
    std::optional<QString> name;
    // PARTSTAT and ROLE, upper-cased; nothing when missing.
    std::optional<QString> partstat;
    std::optional<QString> role;

    // A "mailto:" value (in any case) loses the prefix and is percent-decoded, unless decoding
    // fails or yields a control character; then the text stays as written. Other values are
    // taken as they are.
    static ICSAttendee from(const ICSProperty& property);

    friend bool operator==(const ICSAttendee&, const ICSAttendee&) = default;
};

} // namespace vantory
