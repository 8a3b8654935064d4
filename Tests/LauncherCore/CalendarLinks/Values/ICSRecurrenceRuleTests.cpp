/*
 * Checks how recurrence rule text turns into an ICSRecurrenceRule, and how parts that can't be
 * honoured are recorded on it. The helpers build the expected rule by hand from a frequency plus
 * an edit, and the main table compares whole values, so a field a row leaves out is still checked
 * against its default. A bad or missing frequency gives no rule at all, while any other bad part
 * leaves a rule with that part's name in its unsupported list. Further tests cover single BYDAY
 * items, the cap on recorded names and the shortening of long ones.
 */
#include "LauncherCore/CalendarLinks/Values/ICSRecurrenceRule.h"
#include "SharedCore/Iso8601.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <ostream>

namespace vantory {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the rule's own
// namespace and outside the unnamed one; otherwise failures fall back to a less readable dump.
// UNTIL is shown as its kind number alone, or -1 when absent, so two rules that differ just in the
// instant of UNTIL print alike though they compare unequal.
void PrintTo(const ICSRecurrenceRule& rule, std::ostream* os)
{
    *os << "{freq " << int(rule.frequency) << " interval " << rule.interval << " count "
        << (rule.count ? std::to_string(*rule.count) : "-") << " until " << (rule.until ? int(rule.until->kind()) : -1)
        << " byDay [";
    // An item prints as ordinal, slash, weekday: the last Friday comes out as "-1/6" and a plain
    // Monday as "/2".
    for (const ICSWeekdayNum& d : rule.byDay)
        *os << (d.ordinal ? std::to_string(*d.ordinal) : "") << '/' << d.weekday << ' ';
    *os << "] byMonthDay " << ::testing::PrintToString(rule.byMonthDay) << " byMonth "
        << ::testing::PrintToString(rule.byMonth) << " bySetPos " << ::testing::PrintToString(rule.bySetPos) << " wkst "
        << rule.weekStart << " unsupported " << rule.unsupportedParts.join(u',').toStdString() << " ("
        << rule.unsupportedPartCount << ")}";
}

namespace {

using Frequency = ICSRecurrenceRule::Frequency;
using Edit = std::function<void(ICSRecurrenceRule&)>;

// Starts from a default-constructed rule so that the edit names just the fields a case is about.
// The test for an empty edit is needed because calling an empty std::function throws.
ICSRecurrenceRule rule(Frequency frequency, const Edit& edit = {})
{
    ICSRecurrenceRule r;
    r.frequency = frequency;
    if (edit)
        edit(r);
    return r;
}

// The parser's own record of refused parts, as a rule built by hand should show it.
Edit unsupported(QStringList names, int count = -1, const Edit& more = {})
{
    // Captures by copy, since the returned edit runs after the arguments of this call are gone. A
    // negative count stands for "as many as there are names"; a case passes its own count when it
    // also needs the third argument.
    return [=](ICSRecurrenceRule& r) {
        if (more)
            more(r);
        // Written after the inner edit has run, so the names and the count given here are the ones
        // that stay.
        r.unsupportedParts = names;
        r.unsupportedPartCount = count < 0 ? int(names.size()) : count;
    };
}

// Weekdays run from 1 for Sunday to 7 for Saturday, as the SU and SA cases below show. The ordinal
// comes first in the aggregate but last in the arguments, so day(6, -1) is the last Friday and
// day(2) is a Monday without an ordinal.
ICSWeekdayNum day(int weekday, std::optional<int> ordinal = std::nullopt)
{
    return {ordinal, weekday};
}

// Joins equal items with commas and no trailing one, so repeated("1", 3) is "1,1,1" and the number
// of pieces is exactly the number asked for. The limit cases below depend on that.
QString repeated(const QString& item, int times)
{
    QStringList items;
    for (int i = 0; i < times; ++i)
        items.append(item);
    return items.join(u',');
}

// One table for the whole grammar. A new row should state the complete expected rule, including
// the recorded names and their count, because nothing in the comparison is optional.
TEST(ICSRecurrenceRule, Parsing)
{
    // Dereferenced without a check because the text is a fixed valid time; it is the instant that
    // 20241231T235959Z must produce.
    const Instant endOf2024 = *Iso8601::parse(QStringLiteral("2024-12-31T23:59:59Z"));
    struct Case {
        QString text;
        std::optional<ICSRecurrenceRule> expected;
    };
    // When a name comes twice the later good value wins, so YEARLY then daily gives daily. A later
    // bad INTERVAL keeps the earlier 3 and records the name, but a later bad FREQ discards the
    // rule: DAILY then MINUTELY gives nothing.
    const Case cases[] = {
        {"FREQ=weekly;byday=mo,we", rule(Frequency::weekly,
                                         [](auto& r) {
                                             // Names and values are read without regard to case,
                                             // so "mo,we" becomes weekdays 2 and 4.
                                             r.byDay = {day(2), day(4)};
                                         })},
        {"FREQ=MONTHLY", rule(Frequency::monthly)},
        {"FREQ=YEARLY;FREQ=daily", rule(Frequency::daily)},
        // Frequency missing or unknown: no rule at all.
        {"FREQ=HOURLY", std::nullopt},
        {"FREQ=SECONDLY;COUNT=3", std::nullopt},
        {"INTERVAL=2;COUNT=3", std::nullopt},
        {"FREQ=", std::nullopt},
        {"FREQ", std::nullopt},
        {"FREQ=DAILY;FREQ=MINUTELY", std::nullopt},
        {"", std::nullopt},
        // Bounds of INTERVAL and COUNT.
        {"FREQ=DAILY;INTERVAL=0", rule(Frequency::daily, unsupported({"INTERVAL"}))},
        {"FREQ=DAILY;INTERVAL=1001", rule(Frequency::daily, unsupported({"INTERVAL"}))},
        {"FREQ=DAILY;INTERVAL=1000", rule(Frequency::daily, [](auto& r) { r.interval = 1000; })},
        {"FREQ=DAILY;INTERVAL=+7", rule(Frequency::daily, [](auto& r) { r.interval = 7; })},
        {"FREQ=DAILY;INTERVAL=3;INTERVAL=x",
         rule(Frequency::daily, unsupported({"INTERVAL"}, 1, [](auto& r) { r.interval = 3; }))},
        {"FREQ=DAILY;COUNT=100000", rule(Frequency::daily, [](auto& r) { r.count = 100000; })},
        {"FREQ=DAILY;COUNT=100001", rule(Frequency::daily, unsupported({"COUNT"}))},
        {"FREQ=DAILY;COUNT=0", rule(Frequency::daily, unsupported({"COUNT"}))},
        {"FREQ=DAILY;COUNT=-1", rule(Frequency::daily, unsupported({"COUNT"}))},
        // Integers are a sign and ASCII digits that fit 64 bits, nothing else.
        {"FREQ=DAILY;COUNT=99999999999999999999", rule(Frequency::daily, unsupported({"COUNT"}))},
        {"FREQ=DAILY;COUNT=1 0", rule(Frequency::daily, unsupported({"COUNT"}))},
        {"FREQ=DAILY;COUNT=+", rule(Frequency::daily, unsupported({"COUNT"}))},
        {"FREQ=DAILY;COUNT=\u0665", rule(Frequency::daily, unsupported({"COUNT"}))},
        {"FREQ=DAILY;COUNT=5;UNTIL=20241231T235959Z", rule(Frequency::daily,
                                                           [&](auto& r) {
                                                               // COUNT and UNTIL are both kept when both are given;
                                                               // parsing neither picks one nor records a refusal.
                                                               r.count = 5;
                                                               // The trailing Z is what makes this a UTC instant.
                                                               // Without it the same digits give a floating time,
                                                               // as a row further down shows.
                                                               r.until = ICSDateTime::makeUtc(endOf2024);
                                                           })},
        // UNTIL: a UTC time, a whole day, or nothing (which also clears an earlier one).
        {"FREQ=DAILY;UNTIL=20241231T235959Z",
         rule(Frequency::daily, [&](auto& r) { r.until = ICSDateTime::makeUtc(endOf2024); })},
        {"FREQ=DAILY;UNTIL=20241231", rule(Frequency::daily,
                                           [](auto& r) {
                                               // Eight digits alone are a date without a time of
                                               // day, which is a different kind of value from
                                               // midnight on that date.
                                               r.until = ICSDateTime::makeDate({2024, 12, 31});
                                           })},
        {"FREQ=DAILY;UNTIL=20241231T235959",
         rule(Frequency::daily,
              [](auto& r) {
                  // The fourth member says that a time of day is present; the three after it are
                  // hour, minute and second.
                  r.until = ICSDateTime::makeFloating({2024, 12, 31, true, 23, 59, 59});
              })},
        {"FREQ=DAILY;UNTIL=tomorrow", rule(Frequency::daily, unsupported({"UNTIL"}))},
        {"FREQ=DAILY;UNTIL=20241231;UNTIL=2024-12-31", rule(Frequency::daily, unsupported({"UNTIL"}))},
        // Unknown and unsupported parts are recorded once each, in order of first failure.
        {"FREQ=DAILY;BYHOUR=9;BYHOUR=10;BYMINUTE=0", rule(Frequency::daily, unsupported({"BYHOUR", "BYMINUTE"}))},
        {"FREQ=DAILY;x-custom=1;BYWEEKNO=1;BYYEARDAY=1;RSCALE=GREGORIAN",
         rule(Frequency::daily, unsupported({"X-CUSTOM", "BYWEEKNO", "BYYEARDAY", "RSCALE"}))},
        // Lists: duplicates dropped, bounds per part, one bad item spoils the part.
        {"FREQ=MONTHLY;BYMONTHDAY=1,1,2", rule(Frequency::monthly,
                                               [](auto& r) {
                                                   // The first of two equal days stays and the second
                                                   // is dropped without recording the part as refused.
                                                   r.byMonthDay = {1, 2};
                                               })},
        {"FREQ=MONTHLY;BYMONTHDAY=-31,31", rule(Frequency::monthly,
                                                [](auto& r) {
                                                    // Both ends of the range are allowed, with 0 and 32
                                                    // refused in the rows below. Values keep their
                                                    // written order and sign; -31 is not turned into a
                                                    // day of some month here.
                                                    r.byMonthDay = {-31, 31};
                                                })},
        {"FREQ=MONTHLY;BYMONTHDAY=0", rule(Frequency::monthly, unsupported({"BYMONTHDAY"}))},
        {"FREQ=MONTHLY;BYMONTHDAY=32", rule(Frequency::monthly, unsupported({"BYMONTHDAY"}))},
        {"FREQ=MONTHLY;BYMONTHDAY=2;BYMONTHDAY=1,x",
         rule(Frequency::monthly, unsupported({"BYMONTHDAY"}, 1, [](auto& r) { r.byMonthDay = {2}; }))},
        {"FREQ=MONTHLY;BYMONTHDAY=,,", rule(Frequency::monthly, unsupported({"BYMONTHDAY"}))},
        {"FREQ=MONTHLY;BYMONTHDAY= 1 ,\t2 ", rule(Frequency::monthly,
                                                  [](auto& r) {
                                                      // Spaces and tabs around a piece are trimmed before
                                                      // it is read as a number. That doesn't rescue a
                                                      // piece made up of nothing but a space, which spoils
                                                      // the whole part in the next row.
                                                      r.byMonthDay = {1, 2};
                                                  })},
        {"FREQ=MONTHLY;BYMONTHDAY=1, ,2",
         rule(Frequency::monthly, unsupported({"BYMONTHDAY"}))}, // a blank piece is not empty
        {"FREQ=MONTHLY;BYSETPOS=-1", rule(Frequency::monthly, [](auto& r) { r.bySetPos = {-1}; })},
        {"FREQ=MONTHLY;BYSETPOS=366,-366", rule(Frequency::monthly,
                                                [](auto& r) {
                                                    // Positions reach 366 in either direction, enough
                                                    // for a daily set over a leap year; 0 and 367 are
                                                    // refused.
                                                    r.bySetPos = {366, -366};
                                                })},
        {"FREQ=MONTHLY;BYSETPOS=0", rule(Frequency::monthly, unsupported({"BYSETPOS"}))},
        {"FREQ=MONTHLY;BYSETPOS=367", rule(Frequency::monthly, unsupported({"BYSETPOS"}))},
        {"FREQ=YEARLY;BYMONTH=12,1", rule(Frequency::yearly,
                                          [](auto& r) {
                                              // December stays ahead of January, because the list
                                              // keeps the order of the text and is not sorted.
                                              r.byMonth = {12, 1};
                                          })},
        {"FREQ=YEARLY;BYMONTH=13", rule(Frequency::yearly, unsupported({"BYMONTH"}))},
        // Pieces are counted before duplicates are dropped.
        {"FREQ=YEARLY;BYMONTH=" + repeated("1", 12), rule(Frequency::yearly, [](auto& r) { r.byMonth = {1}; })},
        {"FREQ=YEARLY;BYMONTH=" + repeated("1", 13), rule(Frequency::yearly, unsupported({"BYMONTH"}))},
        {"FREQ=YEARLY;BYDAY=" + repeated("MO", 400), rule(Frequency::yearly, [](auto& r) { r.byDay = {day(2)}; })},
        {"FREQ=YEARLY;BYDAY=" + repeated("MO", 401), rule(Frequency::yearly, unsupported({"BYDAY"}))},
        {"FREQ=MONTHLY;BYMONTHDAY=" + repeated("1", 63), rule(Frequency::monthly, unsupported({"BYMONTHDAY"}))},
        {"FREQ=MONTHLY;BYSETPOS=" + repeated("1", 367), rule(Frequency::monthly, unsupported({"BYSETPOS"}))},
        // Ordinals by frequency.
        {"FREQ=MONTHLY;BYDAY=-1FR,6MO", rule(Frequency::monthly, [](auto& r) { r.byDay = {day(6, -1)}; })},
        {"FREQ=MONTHLY;BYDAY=6MO", rule(Frequency::monthly, unsupported({"BYDAY"}))},
        {"FREQ=MONTHLY;BYDAY=TU,6MO", rule(Frequency::monthly, [](auto& r) { r.byDay = {day(3)}; })},
        {"FREQ=YEARLY;BYDAY=20MO", rule(Frequency::yearly, [](auto& r) { r.byDay = {day(2, 20)}; })},
        {"FREQ=YEARLY;BYMONTH=3;BYDAY=20MO",
         rule(Frequency::yearly, unsupported({"BYDAY"}, 1, [](auto& r) { r.byMonth = {3}; }))},
        {"FREQ=WEEKLY;BYDAY=1MO",
         rule(Frequency::weekly, unsupported({"BYDAY"}, 1, [](auto& r) { r.byDay = {day(2, 1)}; }))},
        {"FREQ=DAILY;BYDAY=MO,-1FR", rule(Frequency::daily, unsupported({"BYDAY"}, 1,
                                                                        [](auto& r) {
                                                                            // In daily and weekly rules an ordinal is recorded
                                                                            // as unsupported, yet the items stay in the list.
                                                                            // Monthly rules differ: 6MO itself is dropped, and
                                                                            // BYDAY is recorded just when no item is left, so
                                                                            // "TU,6MO" keeps Tuesday and records nothing. With
                                                                            // BYMONTH a yearly rule loses 20MO in the same way,
                                                                            // while without BYMONTH it keeps it.
                                                                            r.byDay = {day(2), day(6, -1)};
                                                                        }))},
        {"FREQ=WEEKLY;BYMONTHDAY=1",
         rule(Frequency::weekly, unsupported({"BYMONTHDAY"}, 1, [](auto& r) { r.byMonthDay = {1}; }))},
        {"FREQ=DAILY;BYMONTHDAY=1", rule(Frequency::daily, [](auto& r) { r.byMonthDay = {1}; })},
        // A later failure of an already recorded name is not counted twice.
        {"FREQ=WEEKLY;BYDAY=1MO;BYDAY=x",
         rule(Frequency::weekly, unsupported({"BYDAY"}, 1, [](auto& r) { r.byDay = {day(2, 1)}; }))},
        // Week start.
        {"FREQ=WEEKLY;WKST=SU", rule(Frequency::weekly, [](auto& r) { r.weekStart = 1; })},
        {"FREQ=WEEKLY;wkst=sa", rule(Frequency::weekly, [](auto& r) { r.weekStart = 7; })},
        {"FREQ=WEEKLY;WKST=XX", rule(Frequency::weekly, unsupported({"WKST"}))},
        // Separators and white space.
        {";;FREQ=DAILY;;INTERVAL=2;", rule(Frequency::daily, [](auto& r) { r.interval = 2; })},
        {" freq = daily ;\tinterval\t=\t3 ", rule(Frequency::daily, [](auto& r) { r.interval = 3; })},
        {"FREQ=DAILY;\u00A0COUNT\u00A0=\u00A04", rule(Frequency::daily, [](auto& r) { r.count = 4; })},
        {"FREQ=DAILY;=INTERVAL=3", rule(Frequency::daily, [](auto& r) { r.interval = 3; })},
        {"FREQ=DAILY;INTERVAL=3=4", rule(Frequency::daily, unsupported({"INTERVAL"}))},
        {"FREQ=DAILY;INTERVAL", rule(Frequency::daily, unsupported({"INTERVAL"}))},
        {"FREQ=DAILY; =3;=;==", rule(Frequency::daily)},
    };
    for (const Case& c : cases) {
        // The trace puts the rule text into the failure message; without it a failing row in this
        // long table would be hard to find.
        SCOPED_TRACE(c.text.toStdString());
        // Compares optionals, so a row expecting nullopt fails if any rule comes back, even an
        // empty-looking one.
        EXPECT_EQ(ICSRecurrenceRule::parse(c.text), c.expected);
    }
}

// Feeds single items through the full parser. An ordinal may have a sign and must lie between 1
// and 53 in size, and it must touch the weekday: " 2TH\t" is accepted because the white space is
// outside, "1 MO" is not.
TEST(ICSRecurrenceRule, ByDayItems)
{
    struct Case {
        const char* item;
        std::optional<ICSWeekdayNum> expected;
    };
    const Case cases[] = {
        {"MO", day(2)},        {"su", day(1)},         {"1MO", day(2, 1)},      {"+1MO", day(2, 1)},
        {"-1SU", day(1, -1)},  {"53FR", day(6, 53)},   {"-53sa", day(7, -53)},  {" 2TH\t", day(5, 2)},
        {"0MO", std::nullopt}, {"54MO", std::nullopt}, {"MON", std::nullopt},   {"1 MO", std::nullopt},
        {"M", std::nullopt},   {"+MO", std::nullopt},  {"--1MO", std::nullopt}, {"1.0MO", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A yearly rule without BYMONTH keeps every ordinal the item itself allows.
        const auto parsed = ICSRecurrenceRule::parse(QStringLiteral("FREQ=YEARLY;BYDAY=") + QString::fromUtf8(c.item));
        // Must stop the test on failure, as the lines below dereference the result. A bad item
        // spoils BYDAY but not the rule, so a value is expected for the refused items too.
        ASSERT_TRUE(parsed.has_value());
        if (c.expected) {
            EXPECT_EQ(parsed->byDay, QList<ICSWeekdayNum>{*c.expected});
            EXPECT_EQ(parsed->unsupportedPartCount, 0);
        } else {
            // A refused item must leave no trace in the list as well as being recorded; checking
            // one without the other would miss a half-applied part.
            EXPECT_TRUE(parsed->byDay.isEmpty());
            EXPECT_EQ(parsed->unsupportedParts, QStringList{"BYDAY"});
        }
    }
}

// The list of names is capped, but the count goes on, so a caller can tell that more parts were
// refused than are named.
TEST(ICSRecurrenceRule, RecordsAtMostSixteenNamesButCountsAll)
{
    QString text = QStringLiteral("FREQ=DAILY");
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("X-PART-%1").arg(i);
        // Each name is written twice to show that repeats are recognised beyond the cap too. If
        // repeats were looked up in the capped list alone, X-PART-16 to X-PART-19 would count
        // twice and the total would be 24, not 20.
        text += u';' + name + QStringLiteral("=1;") + name + QStringLiteral("=2");
        if (i < 16)
            expected.append(name);
    }
    const auto parsed = ICSRecurrenceRule::parse(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->unsupportedParts, expected);
    EXPECT_EQ(parsed->unsupportedPartCount, 20);
}

// The limit is in UTF-8 bytes, not in QString units. The ellipsis takes 3 of the 64 bytes, which
// leaves 61 for the start of a name that has to be cut.
TEST(ICSRecurrenceRule, RecordedNamesFitSixtyFourBytes)
{
    const QString ellipsis(QChar(0x2026));
    const QString combining(40, QChar(0x0301)); // 2 bytes each
    struct Case {
        const char* label;
        QString name;
        QString expected;
    };
    // Worked sizes: 30 two-byte letters and the ellipsis make 63 bytes, and a 31st letter would
    // make 65. After 60 letters C the four-byte emoji would reach 64 before the ellipsis, so it is
    // dropped whole. E with its 40 marks is one character of 81 bytes, so the cut falls between
    // marks: 1 + 60 + 3 = 64.
    const Case cases[] = {
        {"64 ASCII bytes stay", QString(64, u'A'), QString(64, u'A')},
        {"100 letters", QString(100, u'B'), QString(61, u'B') + ellipsis},
        {"two-byte letters cut whole", QString(40, QChar(0x00C9)), QString(30, QChar(0x00C9)) + ellipsis},
        {"a pair is not split", QString(60, u'C') + QStringLiteral("\U0001F600") + QString(10, u'D'),
         QString(60, u'C') + ellipsis},
        {"one huge character falls back to scalars", u'E' + combining, u'E' + combining.first(30) + ellipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString recorded = ICSRecurrenceRule::recordedPartName(c.name);
        EXPECT_EQ(recorded, c.expected);
        // Checked apart from the expected text, so that a wrongly written expectation can't hide a
        // name over the limit.
        EXPECT_LE(recorded.toUtf8().size(), 64);
    }
    // The same shortening must take effect inside parse, where the name is also put in upper case:
    // 100 letters b are recorded as 61 letters B and the ellipsis.
    const auto parsed =
        ICSRecurrenceRule::parse(QStringLiteral("FREQ=DAILY;") + QString(100, u'b') + QStringLiteral("=1"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->unsupportedParts, QStringList{QString(61, u'B') + ellipsis});
}

} // namespace
} // namespace vantory
