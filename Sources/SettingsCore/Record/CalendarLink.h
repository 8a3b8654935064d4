#pragma once

#include "SharedCore/Uuid.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace vantory {

// One subscribed calendar feed. The feed address is not here: it lives in the keyring under `id`.
struct CalendarLink {
    static constexpr const char16_t* calendarIDPrefix = u"ics:";

    Uuid id;
    QString name;
    // The user's own address in that calendar, to find their attendance among the attendees.
    std::optional<QString> ownerEmail;

    // "ics:" and the upper-case UUID text; every place that keys something by the link's
    // calendar uses it.
    QString calendarID() const { return calendarID(id); }
    static QString calendarID(const Uuid& id) { return QString::fromUtf16(calendarIDPrefix) + id.text(); }

    friend bool operator==(const CalendarLink&, const CalendarLink&) = default;
};

inline size_t qHash(const CalendarLink& link, size_t seed = 0) noexcept
{
    return qHashMulti(seed, link.id, link.name, link.ownerEmail.has_value(), link.ownerEmail.value_or(QString()));
}

} // namespace vantory
