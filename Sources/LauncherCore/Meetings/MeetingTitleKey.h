#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vantory {

// A precomputed de-duplication title, carried along with a meeting. It takes no part in a
// meeting's identity: every two keys compare equal and hashing one adds nothing.
struct MeetingTitleKey {
    // The normalised title; nothing means "normalise the meeting's title yourself".
    std::optional<QString> value;

    // The title as copies of a meeting are compared: its first 1000 characters, split at white
    // space and line breaks, joined with single spaces and lower-cased by the Unicode default
    // mapping. The de-duplicator and the calendar-link engine both key titles this way.
    static QString normalized(QStringView title);

    friend bool operator==(const MeetingTitleKey&, const MeetingTitleKey&) { return true; }
};

inline size_t qHash(const MeetingTitleKey&, size_t seed = 0) noexcept
{
    return seed;
}

} // namespace vantory
