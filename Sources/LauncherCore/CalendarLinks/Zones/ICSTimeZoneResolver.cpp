/*
 * Turns a time-zone name into a platform zone or, failing that, into a sorted list of offsets
 * taken from the feed's own definitions. The two steps are separate calls, so the caller decides
 * what to try between them. No zone data is kept here between calls; what persists is the logger
 * and the once-per-name gate that both fall-back messages share.
 */
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneResolver.h"

#include "LauncherCore/CalendarLinks/Zones/ICSWindowsZones.h"
#include "LauncherCore/CalendarLinks/Zones/ICSZoneIdentifier.h"
#include "SharedCore/AsciiDigits.h"
#include "SharedCore/WhiteSpace.h"

#include <algorithm>

namespace vantory::ICSTimeZoneResolver {

const FileLogger& log()
{
    static const FileLogger logger(LogCategory::icsTimeZone);
    return logger;
}

std::optional<QTimeZone> knownZone(QStringView tzid)
{
    if (std::optional<QTimeZone> zone = ICSZoneIdentifier::platformZone(tzid))
        return zone;
    const QHash<QString, QString>& windows = icsWindowsZones();
    const auto mapped = windows.constFind(tzid.toString());
    if (mapped == windows.constEnd())
        return std::nullopt;
    // The mapped name passes through the same platform check as a name given directly.
    return ICSZoneIdentifier::platformZone(*mapped);
}

std::optional<ICSFixedOffsets> fixedOffsets(QStringView tzid, const QList<ICSComponent>& definitions)
{
    ICSFixedOffsets offsets;
    for (const ICSComponent& definition : definitions) {
        QList<const ICSComponent*> observances;
        for (const ICSComponent& child : definition.children) {
            if (child.name == u"STANDARD")
                observances.append(&child);
        }
        // Without a STANDARD child the first child stands in, whatever its kind; a definition with
        // no children adds nothing.
        if (observances.isEmpty() && !definition.children.isEmpty())
            observances.append(&definition.children.first());
        for (const ICSComponent* observance : observances) {
            const ICSProperty* to = observance->first(u"TZOFFSETTO");
            const std::optional<int> offset = to ? parseOffset(to->value) : std::nullopt;
            // An offset can parse and still lie beyond what QTimeZone accepts: "+9959" gives
            // 359940 seconds and is skipped here.
            if (!offset || !QTimeZone(*offset).isValid())
                continue;
            const ICSProperty* dtstart = observance->first(u"DTSTART");
            // A missing DTSTART counts as 0, which sorts before dated observances, so its offset
            // applies from the beginning.
            offsets.observances.append({dtstart ? ICSFixedOffsets::key(dtstart->value) : 0, *offset});
        }
    }
    if (offsets.observances.isEmpty()) {
        logOnce(tzid, [tzid] { return floatingMessage(tzid); });
        return std::nullopt;
    }
    // The binary search in ICSFixedOffsets::zone needs this order. Among equal starts the one
    // written last in the feed wins, because stable sorting keeps it last.
    std::stable_sort(
        offsets.observances.begin(), offsets.observances.end(),
        [](const ICSFixedOffsets::Observance& a, const ICSFixedOffsets::Observance& b) { return a.start < b.start; });
    // The message names the offset of the latest start, although earlier values may get another
    // one.
    const int latest = offsets.observances.last().offset;
    logOnce(tzid, [tzid, latest] { return fixedOffsetMessage(tzid, latest); });
    return offsets;
}

std::optional<int> parseOffset(QStringView text)
{
    const QString trimmed = WhiteSpace::trimmedHorizontalSpace(text);
    // A sign with four digits, or with six when seconds are given.
    if (trimmed.size() != 5 && trimmed.size() != 7)
        return std::nullopt;
    if (trimmed[0] != u'+' && trimmed[0] != u'-')
        return std::nullopt;
    const std::optional<int> hours = AsciiDigits::field(trimmed, 1, 2);
    const std::optional<int> minutes = AsciiDigits::field(trimmed, 3, 2);
    const std::optional<int> seconds = trimmed.size() == 7 ? AsciiDigits::field(trimmed, 5, 2) : std::optional(0);
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    // "-0330" gives 3 * 3600 + 30 * 60 = 12600, returned as -12600.
    const int value = *hours * 3600 + *minutes * 60 + *seconds;
    return trimmed[0] == u'-' ? -value : value;
}

QString fixedOffsetMessage(QStringView tzid, int offset)
{
    return QStringLiteral("TZID #") + ICSLogOnce::redactedUID(tzid)
           + QStringLiteral(" unknown; using fixed VTIMEZONE offset ") + QString::number(offset) + u's';
}

QString floatingMessage(QStringView tzid)
{
    return QStringLiteral("TZID #") + ICSLogOnce::redactedUID(tzid)
           + QStringLiteral(" unknown and no usable VTIMEZONE; treating as floating");
}

} // namespace vantory::ICSTimeZoneResolver
