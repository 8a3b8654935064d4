/*
 * Reads the text of an RRULE into a rule and keeps track of what it could not use. parse walks the
 * parts between semicolons, hands each value to a reader for numbers, weekdays or lists, and
 * either stores the result or records the part's name. A missing or unreadable FREQ refuses the
 * whole rule, while other unreadable parts leave a rule whose unsupportedPartCount shows that it
 * is incomplete. The checks that depend on the frequency run after the walk, because parts may
 * come in any order.
 */
#include "LauncherCore/CalendarLinks/Values/ICSRecurrenceRule.h"

#include "SharedCore/AsciiDigits.h"
#include "SharedCore/Graphemes.h"
#include "SharedCore/WhiteSpace.h"

#include <QSet>

#include <algorithm>

#include <limits>

namespace vantory {

namespace {

// UNTIL is read as a property without parameters, so no TZID is ever asked for.
class NoZones final : public ICSTimeZoneLookup {
public:
    std::optional<QTimeZone> timeZone(const QString&, const std::optional<ICSDateComponents>&) override
    {
        return std::nullopt;
    }
};

// An optional sign and one or more ASCII digits, nothing else, fitting 64 bits, within [low, high].
std::optional<qint64> integer(QStringView text, qint64 low, qint64 high)
{
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    // The magnitude may reach 2^63 for the most negative value.
    const quint64 largest = quint64(std::numeric_limits<qint64>::max());
    const std::optional<quint64> magnitude = AsciiDigits::number(text, negative ? largest + 1 : largest);
    if (!magnitude)
        return std::nullopt;
    // Negated as an unsigned number, since 2^63 has no positive qint64: 0 - 2^63 wraps around to
    // 2^63, which converts to the lowest qint64.
    const qint64 value = negative ? qint64(0 - *magnitude) : qint64(*magnitude);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// The last two characters are the weekday and whatever stands before them is the ordinal: "-1FR"
// gives weekday 6 with ordinal -1, "mo" gives weekday 2 without one, and "0MO" and "54MO" are
// refused.
std::optional<ICSWeekdayNum> weekdayNum(QStringView item)
{
    const QString upper = item.toString().toUpper();
    if (upper.size() < 2)
        return std::nullopt;
    const auto code = ICSRecurrenceRule::weekdayCodes().constFind(upper.right(2));
    if (code == ICSRecurrenceRule::weekdayCodes().constEnd())
        return std::nullopt;
    ICSWeekdayNum entry;
    entry.weekday = *code;
    const QStringView ordinal = QStringView(upper).chopped(2);
    if (ordinal.isEmpty())
        return entry;
    const std::optional<qint64> n = integer(ordinal, -53, 53);
    if (!n || *n == 0)
        return std::nullopt;
    entry.ordinal = int(*n);
    return entry;
}

// A comma-separated list: refused whole when it has more pieces than `maxPieces`, when any piece
// does not read, or when nothing is left; later duplicates are dropped.
template <typename T, typename Read> std::optional<QList<T>> readList(QStringView value, qsizetype maxPieces, Read read)
{
    const QList<QStringView> pieces = value.split(u',', Qt::SkipEmptyParts);
    // The limit counts the pieces as written, duplicates included, and is tested before any of
    // them is read.
    if (pieces.size() > maxPieces)
        return std::nullopt;
    QList<T> items;
    QSet<T> seen;
    for (const QStringView piece : pieces) {
        // The trimmed string lives only until the end of this statement, so a reader must return a
        // value that does not refer to the view.
        const std::optional<T> item = read(QStringView(WhiteSpace::trimmedWhitespace(piece)));
        if (!item)
            return std::nullopt;
        // The set answers whether an item was seen, the list keeps the order of first appearance:
        // "MO,TU,MO" gives MO, TU.
        if (seen.contains(*item))
            continue;
        seen.insert(*item);
        items.append(*item);
    }
    if (items.isEmpty())
        return std::nullopt;
    return items;
}

std::optional<QList<int>> readIntegers(QStringView value, qsizetype maxPieces, int low, int high)
{
    return readList<int>(value, maxPieces, [low, high](QStringView piece) -> std::optional<int> {
        const std::optional<qint64> n = integer(piece, low, high);
        // Zero needs a test of its own, because a range such as -31 to 31 lets it through.
        if (!n || *n == 0)
            return std::nullopt;
        return int(*n);
    });
}

std::optional<ICSRecurrenceRule::Frequency> frequencyNamed(const QString& upper)
{
    using Frequency = ICSRecurrenceRule::Frequency;
    if (upper == u"DAILY")
        return Frequency::daily;
    if (upper == u"WEEKLY")
        return Frequency::weekly;
    if (upper == u"MONTHLY")
        return Frequency::monthly;
    if (upper == u"YEARLY")
        return Frequency::yearly;
    // SECONDLY, MINUTELY and HOURLY end here too, and parse then refuses the rule.
    return std::nullopt;
}

// The names of parts that did not read, each once.
class UnsupportedParts {
public:
    void record(const QString& name, ICSRecurrenceRule& rule)
    {
        // A name can come twice, for instance when BYDAY failed in one part and the frequency
        // check objects to it again; it still counts once.
        if (names_.contains(name))
            return;
        // The set takes the full name even when the rule's own list is full or stores a shortened
        // form, so the count can exceed the length of that list.
        names_.insert(name);
        if (rule.unsupportedParts.size() < ICSRecurrenceRule::maxRecordedParts)
            rule.unsupportedParts.append(ICSRecurrenceRule::recordedPartName(name));
    }
    int count() const { return int(names_.size()); }

private:
    QSet<QString> names_;
};

} // namespace

const QHash<QString, int>& ICSRecurrenceRule::weekdayCodes()
{
    // One table for the whole process. Callers compare an iterator from one call with the end from
    // another, which is valid only because both calls return the same object. The keys are upper
    // case, so a code must be upper-cased before it is looked up.
    static const QHash<QString, int> codes{
        {QStringLiteral("SU"), 1}, {QStringLiteral("MO"), 2}, {QStringLiteral("TU"), 3}, {QStringLiteral("WE"), 4},
        {QStringLiteral("TH"), 5}, {QStringLiteral("FR"), 6}, {QStringLiteral("SA"), 7},
    };
    return codes;
}

std::optional<ICSRecurrenceRule> ICSRecurrenceRule::parse(QStringView text)
{
    ICSRecurrenceRule rule;
    bool hasFrequency = false;
    UnsupportedParts unsupported;

    for (const QStringView part : text.split(u';', Qt::SkipEmptyParts)) {
        // Split once, at the first "=" after a non-empty name: A=B=C is A with the value B=C.
        qsizetype nameStart = 0;
        while (nameStart < part.size() && part[nameStart] == u'=')
            ++nameStart;
        // A part made of "=" signs alone has no name and is skipped without being recorded.
        if (nameStart == part.size())
            continue;
        const qsizetype equals = part.indexOf(u'=', nameStart);
        // Without a "=" the whole part is the name and the value is empty, so a bare INTERVAL does
        // not read and is recorded.
        const QStringView rawName = equals < 0 ? part.sliced(nameStart) : part.sliced(nameStart, equals - nameStart);
        const QString name = WhiteSpace::trimmedWhitespace(rawName).toUpper();
        if (name.isEmpty())
            continue;
        const QString value = equals < 0 ? QString() : WhiteSpace::trimmedWhitespace(part.sliced(equals + 1));

        // Tells whether the part could be used. A part that does not read leaves an earlier value
        // of the same name in place, except UNTIL, which is cleared.
        bool read = true;
        if (name == u"FREQ") {
            const std::optional<Frequency> frequency = frequencyNamed(value.toUpper());
            if (!frequency)
                return std::nullopt;
            rule.frequency = *frequency;
            hasFrequency = true;
        } else if (name == u"INTERVAL") {
            const std::optional<qint64> n = integer(value, 1, maxInterval);
            // The single "=" is an assignment: it stores whether the value was read and tests that
            // at once. The branches below do the same.
            if ((read = n.has_value()))
                rule.interval = int(*n);
        } else if (name == u"COUNT") {
            const std::optional<qint64> n = integer(value, 1, maxCount);
            if ((read = n.has_value()))
                rule.count = int(*n);
        } else if (name == u"UNTIL") {
            NoZones zones;
            rule.until = ICSDateTime::parse(ICSProperty{QStringLiteral("UNTIL"), {}, value}, zones);
            read = rule.until.has_value();
        } else if (name == u"BYDAY") {
            const auto days = readList<ICSWeekdayNum>(value, maxByDayPieces, weekdayNum);
            if ((read = days.has_value()))
                rule.byDay = *days;
        } else if (name == u"BYMONTHDAY") {
            const auto days = readIntegers(value, maxByMonthDayPieces, -31, 31);
            if ((read = days.has_value()))
                rule.byMonthDay = *days;
        } else if (name == u"BYMONTH") {
            const auto months = readIntegers(value, maxByMonthPieces, 1, 12);
            if ((read = months.has_value()))
                rule.byMonth = *months;
        } else if (name == u"BYSETPOS") {
            const auto positions = readIntegers(value, maxBySetPosPieces, -366, 366);
            if ((read = positions.has_value()))
                rule.bySetPos = *positions;
        } else if (name == u"WKST") {
            const auto code = weekdayCodes().constFind(value.toUpper());
            if ((read = code != weekdayCodes().constEnd()))
                rule.weekStart = *code;
        } else {
            // Parts such as BYWEEKNO or BYYEARDAY come here: they are recorded, because a rule
            // without them means something else.
            read = false;
        }
        if (!read)
            unsupported.record(name, rule);
    }
    if (!hasFrequency)
        return std::nullopt;

    const auto hasOrdinal = [](const ICSWeekdayNum& entry) { return entry.ordinal.has_value(); };
    // The daily and weekly cases only record a name and leave the values in the rule; the monthly
    // and yearly case also removes entries.
    switch (rule.frequency) {
    case Frequency::daily:
    case Frequency::weekly:
        // An n-th weekday means nothing within a day or a week.
        if (std::any_of(rule.byDay.cbegin(), rule.byDay.cend(), hasOrdinal))
            unsupported.record(QStringLiteral("BYDAY"), rule);
        // RFC 5545 does not allow BYMONTHDAY in a weekly rule, while a daily rule may use it to
        // limit its days.
        if (rule.frequency == Frequency::weekly && !rule.byMonthDay.isEmpty())
            unsupported.record(QStringLiteral("BYMONTHDAY"), rule);
        break;
    case Frequency::monthly:
    case Frequency::yearly:
        // Within a month no weekday occurs more than five times; a whole year keeps up to 53.
        if (rule.frequency == Frequency::yearly && rule.byMonth.isEmpty())
            break;
        if (!rule.byDay.isEmpty()) {
            // From "1MO,6TU" only the impossible 6TU is dropped. With "6TU" alone the list ends up
            // empty and would look like a rule without BYDAY, so the name is recorded in that
            // case.
            rule.byDay.removeIf([](const ICSWeekdayNum& entry) {
                return entry.ordinal && (*entry.ordinal < -5 || *entry.ordinal > 5);
            });
            if (rule.byDay.isEmpty())
                unsupported.record(QStringLiteral("BYDAY"), rule);
        }
        break;
    }
    // Set last, because the checks above can still add names.
    rule.unsupportedPartCount = unsupported.count();
    return rule;
}

QString ICSRecurrenceRule::recordedPartName(QStringView name)
{
    if (name.toUtf8().size() <= maxRecordedNameBytes)
        return name.toString();
    static constexpr qsizetype budget = maxRecordedNameBytes - 3; // room for the ellipsis
    QString kept = Graphemes::prefixWithinUtf8(name, budget);
    // One character longer than the budget (a long run of combining marks): cut at scalars.
    if (kept.isEmpty())
        kept = Graphemes::scalarPrefixWithinUtf8(name, budget);
    // U+2026 takes three bytes in UTF-8, just what the budget left free, so the result stays
    // within maxRecordedNameBytes.
    return kept + QChar(0x2026);
}

} // namespace vantory
