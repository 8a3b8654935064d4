#pragma once

#include "SettingsCore/Record/VantorySettings.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantory::SettingsJson {

// The stored form of the settings record: one compact JSON object, every member written with its
// current value, no cut and no migration. A link's absent owner address is left out; sets are
// written sorted so that equal records give equal text.
QByteArray encode(const VantorySettings& settings);

struct DecodeResult {
    std::optional<VantorySettings> settings;
    // Which member made the text unreadable, for tests and diagnostics; empty on success.
    QString error;
};

// Reads the stored form, tolerant of gaps and strict about kinds: a missing or null member takes
// its default, unknown members are skipped, and only "daysAhead", "daysBack" and
// "stackAfterSeconds" are cut into range. A member of the wrong kind or an unknown enumeration
// text makes the whole text unreadable; the one exception is "meetingListOrder", whose bad values
// read as upcomingFirst.
//
// Integers must have an integral value within 64 bits. Written with a fraction or an exponent
// ("1e3", "5.0") they are taken while their value is below 2^53, where a double holds it exactly;
// beyond that only plain digits are trusted, since the JSON parser reads other forms through a
// double and may have rounded them.
DecodeResult decode(const QByteArray& bytes);

} // namespace vantory::SettingsJson
