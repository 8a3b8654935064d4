#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

namespace vantory {

// What one rule series has learned about its periods, shared by every series with the same memo
// key within one expansion, so that COUNT rules do not count again from DTSTART on every walk.
// Day numbers count from 1970-01-01 (see CivilDate).
class ICSSeriesMemo {
public:
    struct Checkpoint {
        qint64 day = 0; // first day of the period
        qint64 period = 0; // index of the period
        qint64 emitted = 0; // instances counted before the period, DTSTART included
        friend bool operator==(const Checkpoint&, const Checkpoint&) = default;
    };

    struct End {
        enum class Kind { finished, capped };
        Kind kind = Kind::finished;
        // finished: day of the COUNT-th instance; capped: first day beyond the period cap.
        qint64 day = 0;

        static End finished(qint64 lastDay) { return {Kind::finished, lastDay}; }
        static End capped(qint64 fromDay) { return {Kind::capped, fromDay}; }
        friend bool operator==(const End&, const End&) = default;
    };

    struct Lookup {
        std::optional<Checkpoint> checkpoint;
        std::optional<End> end;
    };

    // The last checkpoint whose day is at most `day`, with the memo's end.
    Lookup lookup(qint64 atOrBeforeDay) const;
    // Appended only when it lies beyond the last recorded period.
    void record(const Checkpoint& checkpoint);

    const QList<Checkpoint>& checkpoints() const { return checkpoints_; }
    // Set directly by the rule series.
    std::optional<End> end;

private:
    QList<Checkpoint> checkpoints_;
};

} // namespace vantory
