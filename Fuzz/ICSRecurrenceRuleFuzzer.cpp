// Feeds arbitrary text to the RRULE parser and checks the bounds every caller relies on: a rule's
// values stay within their ranges and its record of unsupported parts stays small.

#include "LauncherCore/CalendarLinks/Values/ICSRecurrenceRule.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

using namespace vantory;

void require(bool condition)
{
    // A trap rather than an assert, so the check also holds in builds that define NDEBUG, and the
    // fuzzer sees a crash.
    if (!condition)
        __builtin_trap();
}

template <typename T> bool distinct(const QList<T>& items)
{
    // A set drops repeats, so the sizes differ as soon as one value occurs twice: 1, 3, 1 gives 2
    // against 3.
    return QSet<T>(items.cbegin(), items.cend()).size() == items.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Invalid UTF-8 becomes replacement characters, so every input reaches the parser as some
    // text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<ICSRecurrenceRule> rule = ICSRecurrenceRule::parse(text);
    // Refusing a text is a valid outcome; only accepted rules have bounds to keep.
    if (!rule)
        return 0;
    require(rule->interval >= 1 && rule->interval <= ICSRecurrenceRule::maxInterval);
    require(!rule->count || (*rule->count >= 1 && *rule->count <= ICSRecurrenceRule::maxCount));
    require(rule->weekStart >= 1 && rule->weekStart <= 7);
    require(rule->byDay.size() <= ICSRecurrenceRule::maxByDayPieces && distinct(rule->byDay));
    for (const ICSWeekdayNum& day : rule->byDay) {
        require(day.weekday >= 1 && day.weekday <= 7);
        // A year holds at most 53 of one weekday; negative ordinals count from the end, and 0
        // would name none.
        require(!day.ordinal || (*day.ordinal != 0 && *day.ordinal >= -53 && *day.ordinal <= 53));
    }
    require(rule->byMonthDay.size() <= ICSRecurrenceRule::maxByMonthDayPieces && distinct(rule->byMonthDay));
    for (const int day : rule->byMonthDay)
        require(day != 0 && day >= -31 && day <= 31);
    require(rule->byMonth.size() <= ICSRecurrenceRule::maxByMonthPieces && distinct(rule->byMonth));
    for (const int month : rule->byMonth)
        require(month >= 1 && month <= 12);
    require(rule->bySetPos.size() <= ICSRecurrenceRule::maxBySetPosPieces && distinct(rule->bySetPos));
    // 366 is the number of days in a leap year.
    for (const int position : rule->bySetPos)
        require(position != 0 && position >= -366 && position <= 366);
    require(rule->unsupportedParts.size() <= ICSRecurrenceRule::maxRecordedParts);
    // The count includes parts that were not recorded; ICSOccurrenceExpander::unsupportedParts
    // subtracts the two for its "more" figure.
    require(rule->unsupportedPartCount >= rule->unsupportedParts.size());
    for (const QString& name : rule->unsupportedParts)
        require(name.toUtf8().size() <= ICSRecurrenceRule::maxRecordedNameBytes);
    return 0;
}
