#pragma once

#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Reading/ICSComponent.h"
#include "LauncherCore/CalendarLinks/Reading/ICSFeedIndex.h"
#include "LauncherCore/CalendarLinks/Values/ICSDateTime.h"
#include "LauncherCore/CalendarLinks/Values/ICSTimeZoneLookup.h"
#include "LauncherCore/CalendarLinks/Zones/ICSFixedOffsets.h"
#include "LauncherCore/CalendarLinks/Zones/ICSZoneRules.h"
#include "SharedCore/Instant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace vantory {

// Turns the TZIDs of one parse into zones, each once:
//  1. a zone the platform knows by that name, directly or through the Windows name table;
//  2. for a private name whose VTIMEZONE has yearly daylight rules, the first platform zone that
//     changes at exactly the same instants (the local zone first);
//  3. otherwise fixed offsets from the VTIMEZONE;
//  4. otherwise nothing: the value stays floating.
// Each fall-back is logged once per process per TZID. One parse at a time; not thread-safe.
class ICSTimeZoneTable final : public ICSTimeZoneLookup {
public:
    // Rule matching compares hundreds of zones' transitions, so a parse gets this many attempts.
    static constexpr int maxMatches = 64;

    // Steps charged for looking up one name among the platform's zones.
    static constexpr qint64 zoneLookupSteps = 4;

    // `calendar` is the VCALENDAR root; `localZone` is tried first when matching rules, and `now`
    // in it fixes the year whose rules are compared. With a `deadline` (the parse's), building
    // the table and resolving names are charged to it; once it has expired the table stops
    // building and resolves nothing more, and the caller's parse fails.
    ICSTimeZoneTable(const ICSComponent& calendar, const QTimeZone& localZone, Instant now,
                     ICSExpansionDeadline* deadline = nullptr);
    // The same for a feed read into an index, whose events count as children.
    ICSTimeZoneTable(const ICSFeedIndex& feed, const QTimeZone& localZone, Instant now,
                     ICSExpansionDeadline* deadline = nullptr);
    ICSTimeZoneTable(const ICSTimeZoneTable&) = delete;
    ICSTimeZoneTable& operator=(const ICSTimeZoneTable&) = delete;

    std::optional<QTimeZone> timeZone(const QString& tzid, const std::optional<ICSDateComponents>& at) override;

    // One value read with a table made for it alone from `calendar` (the VCALENDAR root), the
    // system's current zone and the current time. Parses of many values share one table.
    static std::optional<ICSDateTime> parseDateTime(const ICSProperty& property, const ICSComponent& calendar);

    // VTIMEZONE components by TZID, in file order.
    const QHash<QString, QList<ICSComponent>>& definitions() const { return definitions_; }
    const QTimeZone& localZone() const { return localZone_; }
    int currentYear() const { return currentYear_; }
    // For each TZID that only the feed defines, the earliest start year of the events using it.
    const QHash<QString, int>& firstYears() const { return firstYears_; }
    // Rule-matching attempts made so far, at most `maxMatches`.
    int matchesTried() const { return matchesTried_; }

private:
    struct Resolution {
        std::optional<QTimeZone> zone;
        std::optional<ICSFixedOffsets> fixed;
    };

    // `eventStarts(visit)` calls `visit` with each of the calendar's `children` in order (the
    // DTSTART of an event, else nothing) while it answers true.
    template <typename EventStarts>
    void build(const ICSComponent& calendar, qsizetype children, EventStarts&& eventStarts);
    Resolution resolve(const QString& tzid);
    bool charge(qint64 steps) { return !deadline_ || deadline_->charge(steps); }
    std::optional<QTimeZone> match(const ICSZoneRules& rules, const std::optional<ICSZoneRules>& then);
    const QList<QTimeZone>& candidates(const ICSZoneRules& rules, int year);
    std::optional<ICSZoneRules> firstRules(const QList<ICSComponent>& definitions, int year) const;

    QHash<QString, QList<ICSComponent>> definitions_;
    QTimeZone localZone_;
    int currentYear_ = 0;
    QHash<QString, int> firstYears_;
    QHash<QString, Resolution> resolved_;
    QHash<QString, QList<QTimeZone>> candidates_;
    int matchesTried_ = 0;
    ICSExpansionDeadline* deadline_ = nullptr;
};

} // namespace vantory
