#pragma once

#include <QHashFunctions>
#include <QString>
#include <QTimeZone>

namespace vantory::FeedWork {

// The identity of the time zone an expansion used. The offset is read at one fixed instant
// (2001-01-01 00:00:00 UTC), so a daylight-saving change never changes the key, while a zone
// whose rules were redefined under the same name does.
struct ZoneKey {
    QString identifier;
    // Seconds east of UTC at the fixed instant.
    int offset = 0;

    static ZoneKey of(const QTimeZone& zone);

    friend bool operator==(const ZoneKey&, const ZoneKey&) = default;
};

} // namespace vantory::FeedWork
