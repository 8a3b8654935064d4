#include "LauncherCore/CalendarLinks/Expansion/ICSRuleSeries.h"
#include "SharedCore/AsciiDigits.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTimeZone>

namespace vantory {
namespace {

// The oracle's window, ends included.
const Instant windowFrom = Instant::fromSecsSinceEpoch(1'704'067'200); // 2024-01-01T00:00:00Z
const Instant windowThrough = Instant::fromSecsSinceEpoch(1'767'225'599); // 2025-12-31T23:59:59Z

std::optional<ICSDateComponents> components(QStringView stamp)
{
    const auto field = [stamp](qsizetype from, qsizetype count) {
        return AsciiDigits::field(stamp, from, count).value_or(-1);
    };
    if (stamp.size() == 8)
        return ICSDateComponents{field(0, 4), field(4, 2), field(6, 2)};
    if (stamp.size() == 15)
        return ICSDateComponents{field(0, 4), field(4, 2), field(6, 2), true, field(9, 2), field(11, 2), field(13, 2)};
    return std::nullopt;
}

// Runs the oracle, which prints one rule per line: zone, "date" or "time", the DTSTART, the RRULE
// and the instances in the window as seconds since the epoch.
QStringList oracleLines(int seed, int rules)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(VANTORY_RRULE_ORACLE), QStringLiteral("--seed"), QString::number(seed),
                   QStringLiteral("--rules"), QString::number(rules)});
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "the dateutil oracle did not run: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Every plain rule (daily to yearly, with BYDAY, BYMONTHDAY, BYMONTH, BYSETPOS, COUNT, UNTIL,
// INTERVAL and WKST, in UTC and in Berlin) gives exactly the instances dateutil gives, once the
// two settled differences are applied on the oracle's side: the DTSTART is the first instance and
// counts, and a whole-day UNTIL takes its whole day.
TEST(ICSRuleSeriesOracle, AgreesWithDateutilOnSeededRandomRules)
{
    constexpr int rules = 400;
    const QStringList lines = oracleLines(20241214, rules);
    ASSERT_EQ(lines.size(), rules);

    int mismatches = 0;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 5) << line.toStdString();
        const QTimeZone zone(fields[0].toLatin1());
        ASSERT_TRUE(zone.isValid()) << line.toStdString();
        const std::optional<ICSDateComponents> written = components(fields[2]);
        ASSERT_TRUE(written) << line.toStdString();
        const std::optional<ICSRecurrenceRule> rule = ICSRecurrenceRule::parse(fields[3]);
        ASSERT_TRUE(rule && rule->unsupportedParts.isEmpty()) << line.toStdString();

        ICSDateTime start = ICSDateTime::makeDate(*written);
        if (fields[1] == u"time") // a UTC start is written as an instant, to walk that path too
            start = zone == QTimeZone::utc() ? ICSDateTime::makeUtc(Instant::fromMSecsSinceEpoch(written->wallMSecs()))
                                             : ICSDateTime::makeZoned(*written, zone);
        ICSRuleSeries series(*rule, start, zone);
        const ICSRuleSeries::Starts starts = series.starts(windowFrom, windowThrough);

        QStringList ours;
        for (const Instant instant : starts.dates)
            ours.append(QString::number(instant.msecsSinceEpoch() / 1000));
        const QStringList expected = fields[4].split(u',', Qt::SkipEmptyParts);
        if (ours != expected || starts.capped) {
            ++mismatches;
            qsizetype at = 0;
            while (at < ours.size() && at < expected.size() && ours[at] == expected[at])
                ++at;
            ADD_FAILURE() << fields[0].toStdString() << " DTSTART " << fields[2].toStdString()
                          << " RRULE:" << fields[3].toStdString() << "\n  ours " << ours.size() << ", dateutil "
                          << expected.size() << ", first difference at " << at << ": " << ours.value(at).toStdString()
                          << " vs " << expected.value(at).toStdString() << (starts.capped ? " (capped)" : "");
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace vantory
