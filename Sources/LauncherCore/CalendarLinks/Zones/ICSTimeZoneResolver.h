#pragma once

#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSWarningPass.h"
#include "LauncherCore/CalendarLinks/Reading/ICSComponent.h"
#include "LauncherCore/CalendarLinks/Zones/ICSFixedOffsets.h"
#include "SharedCore/FileLogger.h"
#include "SharedCore/WhiteSpace.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

// The steps of turning a feed's TZID into a zone that need no per-parse state.
namespace vantory::ICSTimeZoneResolver {

// Category "ics-timezone"; made on first use.
const FileLogger& log();

// The platform zone of that name, directly or through the Windows zone-name table (exact key);
// names that are not safe zone-database names never reach the platform (see ICSZoneIdentifier).
std::optional<QTimeZone> knownZone(QStringView tzid);

// The offsets of the definitions' STANDARD observances (or of each definition's first child when
// it has none), each from its DTSTART on; nothing when none has a usable offset. Logs once per
// TZID either way.
std::optional<ICSFixedOffsets> fixedOffsets(QStringView tzid, const QList<ICSComponent>& definitions);

// "+hhmm" or "-hhmmss" (horizontal space around it ignored) to seconds east of UTC.
std::optional<int> parseOffset(QStringView text);

// Log texts; the TZID appears only in redacted form.
QString fixedOffsetMessage(QStringView tzid, int offset);
QString floatingMessage(QStringView tzid);

// Writes the message at info level the first time this process falls back for `tzid` (trimmed).
// The gate is per TZID, whichever fall-back it took.
template <typename Message> void logOnce(QStringView tzid, Message&& message)
{
    if (ICSLogOnce::first(u"tzid", WhiteSpace::trimmedHorizontalSpace(tzid)))
        log().info(std::forward<Message>(message));
}

} // namespace vantory::ICSTimeZoneResolver
