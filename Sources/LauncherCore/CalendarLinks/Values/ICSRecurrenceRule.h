#pragma once

#include "LauncherCore/CalendarLinks/Values/ICSDateTime.h"
#include "LauncherCore/CalendarLinks/Values/ICSWeekdayNum.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace vantory {

// The parsed form of an RRULE value. Reading is tolerant: a part that is unknown or unreadable
// is recorded by name and leaves its field as it was, so the caller can decide what a rule with
// such parts is worth; only a missing or unknown FREQ gives no rule. Every value is bounded so a
// hostile rule cannot make the generator loop for long.
struct ICSRecurrenceRule {
    enum class Frequency { daily, weekly, monthly, yearly };

    static constexpr int maxInterval = 1000;
    static constexpr int maxCount = 100'000;
    static constexpr qsizetype maxByDayPieces = 400;
    static constexpr qsizetype maxByMonthDayPieces = 62;
    static constexpr qsizetype maxByMonthPieces = 12;
    static constexpr qsizetype maxBySetPosPieces = 366;
    // Most part names kept in `unsupportedParts`, and most UTF-8 bytes of each.
    static constexpr qsizetype maxRecordedParts = 16;
    static constexpr qsizetype maxRecordedNameBytes = 64;

    Frequency frequency = Frequency::daily;
    int interval = 1;
    std::optional<int> count;
    std::optional<ICSDateTime> until;
    // Distinct entries in the order first written.
    QList<ICSWeekdayNum> byDay;
    QList<int> byMonthDay;
    QList<int> byMonth;
    QList<int> bySetPos;
    // A weekday number; Monday unless WKST says otherwise.
    int weekStart = 2;
    // The first 16 distinct names of parts that were not recognised or not readable.
    QStringList unsupportedParts;
    // How many distinct names failed, however many were recorded.
    int unsupportedPartCount = 0;

    // The rule of an RRULE value, or nothing when FREQ is missing or not DAILY, WEEKLY, MONTHLY
    // or YEARLY.
    static std::optional<ICSRecurrenceRule> parse(QStringView text);

    // A part name as `unsupportedParts` keeps it: at most 64 UTF-8 bytes, a longer name cut at a
    // character boundary and ended with "…".
    static QString recordedPartName(QStringView name);

    // "SU" 1 to "SA" 7.
    static const QHash<QString, int>& weekdayCodes();

    friend bool operator==(const ICSRecurrenceRule&, const ICSRecurrenceRule&) = default;
};

inline size_t qHash(ICSRecurrenceRule::Frequency frequency, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(frequency), seed);
}

} // namespace vantory
