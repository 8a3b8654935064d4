#pragma once

#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceRef.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSRuleSeries.h"
#include "LauncherCore/CalendarLinks/Values/ICSDuration.h"
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "SharedCore/DateInterval.h"
#include "SharedCore/Instant.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace vantory {

class ICSExpansionContext;

// The expansion of one master event with the overrides of its UID into the occurrence references
// that touch a window (see ICSOccurrenceExpander::expandSeries, its entry point). One object per
// call holds what the call derives: the series zone, the instance length, exclusions, extra
// dates, the override table, the THISANDFUTURE ranges and the intervals the rule is walked in.
//
// Only instances that can reach the window are generated: the window widened back by the
// instance length and, for each THISANDFUTURE override, the slots whose moved instances land in
// the window. Overrides are checked against the series with one walk over the span of their
// RECURRENCE-IDs rather than one walk each.
class ICSSeriesExpansion {
public:
    struct Inputs {
        qsizetype master;
        const QList<qsizetype>& overrideIndices;
        const QList<ICSEvent>& events;
        const DateInterval& window;
        const QTimeZone& defaultZone;
        ICSExpansionContext& context;
        QList<ICSOccurrenceRef>& output;
    };

    static void expand(const Inputs& inputs);

private:
    // One RANGE=THISANDFUTURE override: it governs the instances after its slot up to the next
    // range's slot, moving each by `shiftSeconds` on the wall clock and giving it its own length.
    struct Range {
        Instant slot;
        qsizetype index = 0;
        qint64 shiftSeconds = 0;
        qint64 lengthMSecs = 0;
        std::optional<qint64> days;
        std::optional<ICSDuration> nominal;
        QTimeZone nominalZone;
        bool isCancelled = false;
    };
    // Both ends included.
    struct WalkInterval {
        Instant lower;
        Instant upper;
    };
    // A local day, [start, end).
    struct DaySpan {
        Instant start;
        Instant end;
    };

    explicit ICSSeriesExpansion(const Inputs& inputs);
    void run();

    void setInstanceLength();
    void readPeriodEnds();
    void readRule();
    void readExclusions();
    void readExtraDates();
    QHash<qint64, Instant> wholeDayHits();
    void fillOverrideTable(const QHash<qint64, Instant>& dayHits);
    void makeRanges();
    void dropStrayRanges();
    void makeWalkIntervals();
    QList<Instant> candidates();
    bool emitCandidates(const QList<Instant>& candidates);
    void emitLeftovers();

    const ICSEvent& event(qsizetype index) const { return inputs_.events[index]; }
    bool isExcluded(Instant instant) const;
    bool isExtraDateOrStart(Instant instant) const;
    bool isWalked(Instant instant) const;
    Instant end(Instant start) const;
    qint64 wallSeconds(Instant instant) const;
    Instant shifted(Instant instant, qint64 seconds) const;
    const Range* range(Instant instant) const;
    QList<Instant> seriesStarts(Instant from, Instant through);
    // The override's own times, emitted when they touch the window.
    void emitOverride(qsizetype index, Instant originalStart);
    void emit(Instant start, Instant end, std::optional<Instant> originalStart, qsizetype index);
    void warnStray() const;

    Inputs inputs_;
    const ICSEvent& master_;
    QTimeZone zone_;
    Instant masterStart_;
    Instant masterEnd_;
    bool isRecurring_ = false;
    bool isAllDay_ = false;

    qint64 lengthMSecs_ = 0;
    std::optional<qint64> days_;
    std::optional<ICSDuration> nominal_;

    QHash<Instant, Instant> periodEnds_;
    std::optional<ICSRuleSeries> series_;
    QSet<Instant> excludedInstants_;
    QSet<qint64> excludedDays_;
    QList<Instant> extraDates_; // ascending
    QSet<Instant> extraDateSet_;
    QMap<Instant, qsizetype> overrides_;
    QList<Range> ranges_; // by slot
    QList<WalkInterval> walkIntervals_; // merged, by lower bound
    QSet<Instant> handled_;
};

} // namespace vantory
