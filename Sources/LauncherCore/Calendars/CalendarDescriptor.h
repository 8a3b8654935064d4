#pragma once

#include <QHashFunctions>
#include <QString>

namespace vantory {

// One calendar a provider offers. `id` is what meetings carry as their calendarIdentifier and what
// the settings select, colour and disable.
struct CalendarDescriptor {
    QString id;
    QString title;
    QString sourceTitle;
    QString colorHex; // "#RRGGBB", upper case

    friend bool operator==(const CalendarDescriptor&, const CalendarDescriptor&) = default;
};

inline size_t qHash(const CalendarDescriptor& d, size_t seed = 0) noexcept
{
    return qHashMulti(seed, d.id, d.title, d.sourceTitle, d.colorHex);
}

} // namespace vantory
