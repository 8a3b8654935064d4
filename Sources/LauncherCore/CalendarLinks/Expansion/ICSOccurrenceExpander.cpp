#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceExpander.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSExpansionContext.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSRuleSeries.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSSeriesExpansion.h"

#include "SharedCore/CodePointOrder.h"

#include <QHash>

#include <algorithm>

namespace vantory::ICSOccurrenceExpander {

using namespace Qt::StringLiterals;

bool overlaps(Instant start, Instant end, const DateInterval& window)
{
    if (end > start)
        return start < window.end && end > window.start;
    return start >= window.start && start < window.end;
}

void expandSeries(qsizetype master, const QList<qsizetype>& overrideIndices, const QList<ICSEvent>& events,
                  const DateInterval& window, const QTimeZone& defaultZone, ICSExpansionContext& context,
                  QList<ICSOccurrenceRef>& output)
{
    ICSSeriesExpansion::expand({master, overrideIndices, events, window, defaultZone, context, output});
}

QString unsupportedParts(const std::optional<ICSRecurrenceRule>& rule)
{
    if (!rule)
        return u"FREQ"_s;
    QStringList items = rule->unsupportedParts;
    if (rule->unsupportedPartCount > items.size())
        items.append(u'+' + QString::number(rule->unsupportedPartCount - items.size()) + u" more"_s);
    return items.join(u',');
}

QString cappedMessage(QStringView uid)
{
    return ICSLogOnce::uidWarning(uid, u": recurrence expansion stopped at "_s
                                           + QString::number(ICSRuleSeries::maxPeriodsPerCall) + u" periods"_s);
}

QList<Instant> slice(const QList<Instant>& sorted, Instant from, Instant before)
{
    QList<Instant> result;
    for (auto it = std::lower_bound(sorted.cbegin(), sorted.cend(), from); it != sorted.cend() && *it < before; ++it)
        result.append(*it);
    return result;
}

namespace {

// The events' positions by UID, the UIDs in order of first appearance, and the group of each event.
struct UIDGroups {
    QList<QList<qsizetype>> positions;
    QList<qint32> groupOfEvent;
};

UIDGroups groupedByUID(const QList<ICSEvent>& events)
{
    QHash<QString, qint32> groupOfUID;
    UIDGroups groups;
    groups.groupOfEvent.reserve(events.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        auto group = groupOfUID.constFind(events[i].uid);
        if (group == groupOfUID.constEnd()) {
            group = groupOfUID.insert(events[i].uid, qint32(groups.positions.size()));
            groups.positions.append(QList<qsizetype>());
        }
        groups.positions[*group].append(i);
        groups.groupOfEvent.append(*group);
    }
    return groups;
}

void expandGroup(const QList<qsizetype>& positions, const QList<ICSEvent>& events, const DateInterval& window,
                 const QTimeZone& defaultZone, ICSExpansionContext& context, QList<ICSOccurrenceRef>& output)
{
    QList<qsizetype> masters;
    QList<qsizetype> overrides;
    for (const qsizetype position : positions)
        (events[position].recurrenceID ? overrides : masters).append(position);

    if (const std::optional<qsizetype> primary = ICSEvent::primaryMaster(masters, events)) {
        // Masters that share a UID are series of their own; only the primary one is overridden.
        for (const qsizetype master : std::as_const(masters)) {
            if (context.isFull)
                return;
            expandSeries(master, master == *primary ? overrides : QList<qsizetype>(), events, window, defaultZone,
                         context, output);
        }
        return;
    }
    // Overrides whose master the feed left out stand alone, at their own times.
    for (const qsizetype position : std::as_const(overrides)) {
        const ICSEvent& event = events[position];
        if (event.isCancelled())
            continue;
        const Instant start = event.start.date(defaultZone);
        const Instant end = event.endDate(defaultZone);
        const Instant slot = event.recurrenceID->date(defaultZone);
        if (overlaps(start, end, window))
            context.emit({start, end, slot, qint32(position), event.start.isDateOnly()}, output);
    }
}

// By start; at one start, one UID's references by event position and different UIDs in
// code-point order. UIDs that differ as text but not in code points (canonically equivalent
// forms) keep the order in which they were expanded, their groups' order, so the order stays a
// strict weak one. The sort is stable: references equal in every key keep their order.
void sortByStart(QList<ICSOccurrenceRef>& refs, const QList<ICSEvent>& events, const QList<qint32>& groupOfEvent)
{
    std::stable_sort(refs.begin(), refs.end(), [&](const ICSOccurrenceRef& a, const ICSOccurrenceRef& b) {
        if (a.start != b.start)
            return a.start < b.start;
        const qint32 groupA = groupOfEvent[a.event];
        const qint32 groupB = groupOfEvent[b.event];
        if (groupA == groupB)
            return a.event < b.event;
        const std::strong_ordering order = CodePointOrder::compare(events[a.event].uid, events[b.event].uid);
        return order != 0 ? order < 0 : groupA < groupB;
    });
}

} // namespace

ICSIndexedExpansion expandIndexed(const QList<ICSEvent>& events, const DateInterval& window,
                                  const QTimeZone& defaultZone, ICSExpansionDeadline& deadline,
                                  qsizetype maxOccurrences)
{
    ICSExpansionContext context(deadline, maxOccurrences);
    QList<ICSOccurrenceRef> output;
    const UIDGroups groups = groupedByUID(events);
    // An expired deadline does not end the loop: later series still show what needs no rule.
    for (const QList<qsizetype>& group : groups.positions) {
        if (context.isFull)
            break;
        expandGroup(group, events, window, defaultZone, context, output);
    }

    const bool wasExpired = deadline.isExpired();
    const bool isComplete = !wasExpired && !context.isFull && !context.isTruncated;
    // The sort is paid for from the same budget; its answer changes nothing now.
    deadline.charge(output.size());
    sortByStart(output, events, groups.groupOfEvent);

    if (context.isFull) {
        ICSLogOnce::log().info(u"Feed expansion stopped at "_s + QString::number(maxOccurrences)
                               + u" occurrences; later series are not shown"_s);
    } else if (wasExpired) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(deadline.limit()).count();
        ICSLogOnce::log().info(u"Feed expansion stopped after "_s + QString::number(seconds)
                               + u" s; later series show only DTSTART, RDATEs and overrides"_s);
    }
    return {std::move(output), isComplete};
}

ICSExpansion expand(const QList<ICSEvent>& events, const DateInterval& window, const QTimeZone& defaultZone,
                    ICSClock::Duration timeLimit, qsizetype maxOccurrences)
{
    ICSExpansionDeadline deadline(timeLimit, ICSClock::suspending());
    const ICSIndexedExpansion indexed = expandIndexed(events, window, defaultZone, deadline, maxOccurrences);
    QList<ICSOccurrence> occurrences;
    occurrences.reserve(indexed.occurrences.size());
    for (const ICSOccurrenceRef& ref : indexed.occurrences)
        occurrences.append(
            ICSOccurrence{events[ref.event], ref.start, ref.end, ref.originalStart, ref.isAllDay, nullptr});
    return {std::move(occurrences), indexed.isComplete};
}

QList<ICSOccurrence> occurrences(const QList<ICSEvent>& events, const DateInterval& window,
                                 const QTimeZone& defaultZone)
{
    return expand(events, window, defaultZone, defaultTimeLimit, maxOccurrences).occurrences;
}

} // namespace vantory::ICSOccurrenceExpander
