/*
 * Collects a calendar's zone definitions up front, then resolves each name on first request and
 * remembers the outcome. Both constructors hand their events to one build step through a visitor,
 * which notes the earliest year in which each name unknown to the platform is used. A request goes
 * from timeZone to resolve, which tries the platform, then matches the feed's yearly rules against
 * platform zones, then settles for fixed offsets. Building and name lookups draw on the optional
 * deadline and stop when it refuses a charge.
 */
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneTable.h"

#include "LauncherCore/CalendarLinks/Reading/ICSEventLines.h"
#include "LauncherCore/CalendarLinks/Reading/ICSLineCache.h"
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneResolver.h"
#include "SharedCore/AsciiDigits.h"
#include "SharedCore/SystemTimeZone.h"
#include "SharedCore/WhiteSpace.h"

#include <QDateTime>
#include <QSet>

namespace vantory {

namespace {

// Whether a platform zone changes at the rules' instants, to the rules' offsets.
bool follows(const QTimeZone& zone, const ICSZoneRules& rules, const ICSZoneRules::Transitions& expected)
{
    const std::optional<ICSZoneRules::Transitions> actual = ICSZoneRules::transitions(zone, expected.year);
    // A zone without transitions that year compares unequal to `expected` and is rejected. Offsets
    // are sampled one second after each change, when the new offset is already in force.
    return actual == expected && ICSZoneRules::offsetAt(zone, expected.daylight.addSecs(1)) == rules.daylightOffset
           && ICSZoneRules::offsetAt(zone, expected.standard.addSecs(1)) == rules.standardOffset;
}

} // namespace

ICSTimeZoneTable::ICSTimeZoneTable(const ICSComponent& calendar, const QTimeZone& localZone, Instant now,
                                   ICSExpansionDeadline* deadline)
    : localZone_(localZone),
      currentYear_(now.toDateTime(localZone).date().year()),
      deadline_(deadline)
{
    // The count equals the calendar's own children, so build has no additional events to charge
    // for.
    build(calendar, calendar.children.size(), [&calendar](const auto& visit) {
        for (const ICSComponent& child : calendar.children) {
            if (!visit(child.name == u"VEVENT" ? child.first(u"DTSTART") : nullptr))
                return;
        }
    });
}

ICSTimeZoneTable::ICSTimeZoneTable(const ICSFeedIndex& feed, const QTimeZone& localZone, Instant now,
                                   ICSExpansionDeadline* deadline)
    : localZone_(localZone),
      currentYear_(now.toDateTime(localZone).date().year()),
      deadline_(deadline)
{
    build(feed.root, feed.root.children.size() + qsizetype(feed.events.size()), [&feed](const auto& visit) {
        // The other children of the calendar: no event among them, each still a step.
        for (qsizetype i = 0; i < feed.root.children.size(); ++i) {
            if (!visit(nullptr))
                return;
        }
        ICSLineCache cache;
        for (const ICSFeedIndex::Event& event : feed.events) {
            // The temporary ICSEventLines lives until `visit` returns, and the visitor keeps no
            // pointer to the property, just the name and year it reads.
            if (!visit(ICSEventLines(feed, event, cache).first(ICSPropertyName::dtstart)))
                return;
        }
    });
}

template <typename EventStarts>
void ICSTimeZoneTable::build(const ICSComponent& calendar, qsizetype children, EventStarts&& eventStarts)
{
    // A feed can hold any number of zone definitions: the table is part of the parse's work.
    for (const ICSComponent& child : calendar.children) {
        if (!charge(1))
            return;
        if (child.name != u"VTIMEZONE")
            continue;
        const ICSProperty* tzid = child.first(u"TZID");
        if (!tzid)
            continue;
        const QString key = WhiteSpace::trimmedHorizontalSpace(tzid->textValue());
        definitions_[key].append(child);
        // Servers disagree on escaping TZIDs; a DTSTART may name either form.
        const QString raw = WhiteSpace::trimmedHorizontalSpace(tzid->value);
        // Stored a second time just when the two forms differ; otherwise fixedOffsets would
        // receive every observance twice.
        if (raw != key)
            definitions_[raw].append(child);
    }
    // The events, which only a feed index keeps apart from the other children.
    if (!charge(children - calendar.children.size()))
        return;

    // Names the platform knows are answered before any rules are read, so their events' years are
    // not needed.
    QSet<QString> privateTzids;
    for (auto it = definitions_.cbegin(); it != definitions_.cend(); ++it) {
        if (!charge(zoneLookupSteps))
            return;
        if (!ICSTimeZoneResolver::knownZone(it.key()))
            privateTzids.insert(it.key());
    }
    // With no private names the pass over the events is skipped and `firstYears_` stays empty.
    if (privateTzids.isEmpty())
        return;
    eventStarts([&](const ICSProperty* dtstart) {
        if (!charge(1))
            return false;
        if (!dtstart)
            return true;
        const auto tzid = dtstart->parameters.constFind(QStringLiteral("TZID"));
        if (tzid == dtstart->parameters.constEnd())
            return true;
        const QString key = WhiteSpace::trimmedHorizontalSpace(*tzid);
        if (!privateTzids.contains(key))
            return true;
        // The first four digits suffice: "20190301T090000" gives 2019.
        const std::optional<int> year = AsciiDigits::field(WhiteSpace::trimmedHorizontalSpace(dtstart->value), 0, 4);
        if (!year)
            return true;
        const auto known = firstYears_.constFind(key);
        // Events come in any order, so the smallest year is kept: 2019, 2016, 2021 leaves 2016.
        if (known == firstYears_.constEnd() || *year < *known)
            firstYears_.insert(key, *year);
        return true;
    });
}

std::optional<ICSDateTime> ICSTimeZoneTable::parseDateTime(const ICSProperty& property, const ICSComponent& calendar)
{
    // No deadline is passed, so every charge in this table succeeds.
    ICSTimeZoneTable zones(calendar, currentSystemTimeZone(), Instant::now());
    return ICSDateTime::parse(property, zones);
}

std::optional<QTimeZone> ICSTimeZoneTable::timeZone(const QString& tzid, const std::optional<ICSDateComponents>& at)
{
    // Keyed by the name as given, while resolve trims it. An empty result is stored too, so a name
    // that failed is not resolved or charged again.
    auto resolution = resolved_.constFind(tzid);
    if (resolution == resolved_.constEnd())
        resolution = resolved_.insert(tzid, resolve(tzid));
    // Fixed offsets are the one outcome that depends on `at`, which is why the list is cached and
    // the zone picked per call.
    if (resolution->fixed)
        return resolution->fixed->zone(at);
    return resolution->zone;
}

ICSTimeZoneTable::Resolution ICSTimeZoneTable::resolve(const QString& tzid)
{
    const QString key = WhiteSpace::trimmedHorizontalSpace(tzid);
    if (!charge(zoneLookupSteps))
        return {};
    if (std::optional<QTimeZone> zone = ICSTimeZoneResolver::knownZone(key))
        return {zone, std::nullopt};
    const QList<ICSComponent> definitions = definitions_.value(key);

    // A name with no definitions gives an empty list, hence no rules and no offsets, and ends as
    // floating.
    const std::optional<ICSZoneRules> rules = firstRules(definitions, currentYear_);
    if (!rules) {
        if (std::optional<ICSFixedOffsets> fixed = ICSTimeZoneResolver::fixedOffsets(key, definitions))
            return {std::nullopt, fixed};
        return {};
    }
    // Failed attempts count as well. Once the limit is reached, further names with rules go
    // straight to their standard offset.
    if (matchesTried_ < maxMatches) {
        ++matchesTried_;
        std::optional<ICSZoneRules> then;
        // The same definitions are read again for the year the events begin, since the rules in
        // force then may differ.
        if (const auto firstYear = firstYears_.constFind(key); firstYear != firstYears_.constEnd())
            then = firstRules(definitions, *firstYear);
        if (std::optional<QTimeZone> zone = match(*rules, then))
            return {zone, std::nullopt};
    }
    // No platform zone was matched, so the standard offset holds all year, in the daylight months
    // too.
    const int offset = rules->standardOffset;
    ICSTimeZoneResolver::logOnce(key, [&key, offset] { return ICSTimeZoneResolver::fixedOffsetMessage(key, offset); });
    const QTimeZone standardOnly(offset);
    if (!standardOnly.isValid())
        return {};
    return {standardOnly, std::nullopt};
}

std::optional<ICSZoneRules> ICSTimeZoneTable::firstRules(const QList<ICSComponent>& definitions, int year) const
{
    for (const ICSComponent& definition : definitions) {
        // The first definition that yields rules for `year` wins; later ones under the same name
        // are not consulted.
        if (std::optional<ICSZoneRules> rules = ICSZoneRules::read(definition, year))
            return rules;
    }
    return std::nullopt;
}

std::optional<QTimeZone> ICSTimeZoneTable::match(const ICSZoneRules& rules, const std::optional<ICSZoneRules>& then)
{
    const std::optional<ICSZoneRules::Transitions> expected = rules.transitions(currentYear_);
    if (!expected)
        return std::nullopt;
    // This refers to an entry inside `candidates_`; inserting into that hash before the last use
    // of `others` could leave it dangling.
    const QList<QTimeZone>& others = candidates(rules, currentYear_);
    // The local zone first, as the likeliest; then the candidates in order.
    const auto firstFollowing = [&](const auto& accepts) -> std::optional<QTimeZone> {
        if (accepts(localZone_))
            return localZone_;
        for (const QTimeZone& zone : others) {
            if (accepts(zone))
                return zone;
        }
        return std::nullopt;
    };
    // Rules of the year the events begin tell apart zones that agree today but not back then.
    if (then && then->year != currentYear_) {
        if (const std::optional<ICSZoneRules::Transitions> earlier = then->transitions(then->year)) {
            const auto followsBoth = [&](const QTimeZone& zone) {
                return follows(zone, rules, *expected) && follows(zone, *then, *earlier);
            };
            if (std::optional<QTimeZone> zone = firstFollowing(followsBoth))
                return zone;
        }
    }
    // Reached when no zone fits both years, or when there is no differing earlier year to compare;
    // agreement in the current year is then enough.
    return firstFollowing([&](const QTimeZone& zone) { return follows(zone, rules, *expected); });
}

const QList<QTimeZone>& ICSTimeZoneTable::candidates(const ICSZoneRules& rules, int year)
{
    // Offsets of 3600 and 7200 in 2024 give "2024|3600|7200", so differently named definitions
    // with the same offsets share one scan.
    const QString key = QString::number(year) + u'|' + QString::number(rules.standardOffset) + u'|'
                        + QString::number(rules.daylightOffset);
    if (const auto cached = candidates_.constFind(key); cached != candidates_.constEnd())
        return *cached;
    const QList<Instant> probes = ICSZoneRules::probeDates(year);
    QList<QTimeZone> found;
    for (const QTimeZone& zone : ICSZoneRules::candidateZones()) {
        bool seenStandard = false;
        bool seenDaylight = false;
        bool other = false;
        for (const Instant probe : probes) {
            const int offset = ICSZoneRules::offsetAt(zone, probe);
            seenStandard |= offset == rules.standardOffset;
            seenDaylight |= offset == rules.daylightOffset;
            other |= offset != rules.standardOffset && offset != rules.daylightOffset;
        }
        // A coarse filter ahead of the exact comparison in `follows`. For 3600 and 7200, a zone at
        // 3600 all year fails for lack of daylight time, and one that also shows 0 fails on the
        // third offset.
        if (seenStandard && seenDaylight && !other)
            found.append(zone);
    }
    // An empty list is cached as well, so a fruitless scan is not repeated.
    return *candidates_.insert(key, found);
}

} // namespace vantory
