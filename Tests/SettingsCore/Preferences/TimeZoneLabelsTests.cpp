/*
 * Checks the time zone labels offered in the settings and the search over them. TimeZoneLabels
 * supplies the list of identifiers and builds the text for a zone at a given instant;
 * TimeZoneSearchIndex takes such a list and an instant and answers queries from the identifiers
 * and labels. Expected values come from the system's zone files, so each test skips itself when
 * they are absent.
 */
#include "SettingsCore/Preferences/TimeZoneLabels.h"
#include "SettingsCore/Preferences/TimeZoneSearchIndex.h"
#include "SharedCore/TimeZoneName.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace vantory;

namespace {

// The trailing Z in the text makes Qt read it as UTC, so the instants do not depend on the zone of
// the machine.
Instant at(const char* utc)
{
    return Instant::fromDateTime(QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate));
}

// One instant on each side of the northern daylight-saving change: New York is at GMT-5:00 in the
// first and at GMT-4:00 in the second.
const Instant january = at("2025-01-15T12:00:00Z");
const Instant july = at("2025-07-15T12:00:00Z");

// One well-known zone stands for the whole database. The skip itself stays in each test, because
// GTEST_SKIP returns only from the function it is written in.
bool haveZoneFiles()
{
    return QDir(TimeZoneName::systemZoneInfoFolder.toString()).exists(QStringLiteral("Europe/Berlin"));
}

} // namespace

TEST(TimeZoneLabelsTests, OffsetsLabelsAndFooters)
{
    if (!haveZoneFiles())
        GTEST_SKIP() << "the system has no zone files (Debian package tzdata)";
    struct Offset {
        const char* zone;
        Instant when;
        const char* text;
    };
    // The sign is written once, before the hours, and the minutes take two digits. For Monrovia
    // the offset is -2670 seconds: 44 whole minutes with 30 seconds left over, so the hours are 0
    // and the minus sign must still appear.
    const Offset offsets[] = {
        {"Asia/Kolkata", january, "GMT+5:30"},
        {"Pacific/Marquesas", january, "GMT-9:30"},
        {"UTC", january, "GMT+0:00"},
        {"Asia/Kathmandu", january, "GMT+5:45"},
        {"America/Sao_Paulo", january, "GMT-3:00"},
        // Daylight-saving time at the instant counts.
        {"America/New_York", january, "GMT-5:00"},
        {"America/New_York", july, "GMT-4:00"},
        // Monrovia kept -0:44:30 until 1972: the seconds are dropped, not rounded.
        {"Africa/Monrovia", at("1970-06-01T00:00:00Z"), "GMT-0:44"},
    };
    for (const Offset& o : offsets) {
        SCOPED_TRACE(o.zone);
        EXPECT_EQ(TimeZoneLabels::gmtOffset(QTimeZone(o.zone), o.when), QString::fromLatin1(o.text));
    }

    EXPECT_EQ(TimeZoneLabels::makeLabel(u"Asia/Kolkata", january), QStringLiteral("Asia/Kolkata (GMT+5:30)"));
    EXPECT_EQ(TimeZoneLabels::makeLabel(u"America/Argentina/Buenos_Aires", january),
              QStringLiteral("America/Argentina/Buenos_Aires (GMT-3:00)"));
    // Names of no zone, and offset names Qt would read as a zone, are labelled by themselves.
    EXPECT_EQ(TimeZoneLabels::makeLabel(u"Mars/Olympus_Mons", january), QStringLiteral("Mars/Olympus_Mons"));
    EXPECT_EQ(TimeZoneLabels::makeLabel(u"UTC+05:00", january), QStringLiteral("UTC+05:00"));

    struct Footer {
        const char* zone;
        const char* text;
    };
    // A known zone is shown by the last part of its name with underscores as spaces. Etc/GMT+5
    // keeps its full name, and its offset is GMT-5:00 because the signs in the Etc zones run the
    // other way. A name of no zone appears unchanged and without an offset.
    const Footer footers[] = {
        {"America/New_York", "Times shown in New York (GMT-5:00)"},
        {"America/Argentina/Buenos_Aires", "Times shown in Buenos Aires (GMT-3:00)"},
        {"Etc/GMT+5", "Times shown in Etc/GMT+5 (GMT-5:00)"},
        {"UTC", "Times shown in UTC (GMT+0:00)"},
        {"Mars/Olympus_Mons", "Times shown in Mars/Olympus_Mons"},
        {"../../etc/passwd", "Times shown in ../../etc/passwd"},
    };
    for (const Footer& f : footers) {
        SCOPED_TRACE(f.zone);
        EXPECT_EQ(TimeZoneLabels::footer(QString::fromLatin1(f.zone), january), QString::fromUtf8(f.text));
    }
}

TEST(TimeZoneLabelsTests, TheListHoldsOnlyZoneDatabaseNames)
{
    if (!haveZoneFiles())
        GTEST_SKIP() << "the system has no zone files (Debian package tzdata)";
    // Held by reference, because the address is compared at the end to show that a second call
    // returns the same list.
    const QStringList& ids = TimeZoneLabels::identifiers();
    // A lower bound instead of an exact count, since the number of zones varies with the installed
    // tzdata.
    EXPECT_GT(ids.size(), 300);
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(TimeZoneName::databaseZone(id).has_value());
        EXPECT_FALSE(id.startsWith(u"UTC+") || id.startsWith(u"UTC-"));
    }
    for (const char* expected : {"America/New_York", "Europe/Berlin", "Asia/Kolkata", "UTC"})
        EXPECT_TRUE(ids.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // Qt lists offset names too; they are not zone-database names.
    EXPECT_TRUE(QTimeZone::availableTimeZoneIds().contains("UTC+05:30"));
    EXPECT_FALSE(ids.contains(QStringLiteral("UTC+05:30")));
    // Built once.
    EXPECT_EQ(&TimeZoneLabels::identifiers(), &ids);
}

TEST(TimeZoneLabelsTests, SearchMatchesIdentifiersAndLabels)
{
    if (!haveZoneFiles())
        GTEST_SKIP() << "the system has no zone files (Debian package tzdata)";
    const TimeZoneSearchIndex index(TimeZoneLabels::identifiers(), january);
    struct Case {
        const char* query;
        QStringList expected;
    };
    // A query is trimmed, its case is ignored, and it may match any part of an identifier or
    // label. "kolkata (gmt+5:30)" runs across the name and the offset, so only the full label can
    // contain it. The results keep the order of the list.
    const Case cases[] = {
        {"  BERLIN  ", {QStringLiteral("Europe/Berlin")}},
        {"\n\tberlin\n", {QStringLiteral("Europe/Berlin")}},
        {"new_york", {QStringLiteral("America/New_York")}},
        // Identifiers and labels keep their underscores.
        {"new york", {}},
        // Through the label only.
        {"gmt+5:30", {QStringLiteral("Asia/Colombo"), QStringLiteral("Asia/Kolkata")}},
        {"kolkata (gmt+5:30)", {QStringLiteral("Asia/Kolkata")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(index.filteredIdentifiers(QString::fromLatin1(c.query)), c.expected);
    }
    // A blank query does not filter: the full list comes back in its own order.
    EXPECT_EQ(index.filteredIdentifiers(u"   "), TimeZoneLabels::identifiers());
    EXPECT_EQ(index.filteredIdentifiers(u""), TimeZoneLabels::identifiers());

    EXPECT_EQ(index.label(QStringLiteral("Asia/Kolkata")), QStringLiteral("Asia/Kolkata (GMT+5:30)"));
    // A stored identifier outside the list still gets a label.
    EXPECT_EQ(index.label(QStringLiteral("Mars/Olympus_Mons")), QStringLiteral("Mars/Olympus_Mons"));
}

TEST(TimeZoneLabelsTests, LabelsMadeAfterADaylightSavingChangeShowTheNewOffset)
{
    if (!haveZoneFiles())
        GTEST_SKIP() << "the system has no zone files (Debian package tzdata)";
    const QStringList ids{QStringLiteral("America/New_York"), QStringLiteral("Europe/Berlin")};
    // An index shows the offsets of the instant it was built with, so a daylight-saving change
    // calls for a new index, not a new query.
    const TimeZoneSearchIndex winter(ids, january);
    const TimeZoneSearchIndex summer(ids, july);
    EXPECT_EQ(winter.label(ids[0]), QStringLiteral("America/New_York (GMT-5:00)"));
    EXPECT_EQ(summer.label(ids[0]), QStringLiteral("America/New_York (GMT-4:00)"));
    // Berlin is at GMT+2:00 in July and GMT+1:00 in January, so the same query finds it only in
    // the summer index.
    EXPECT_EQ(summer.filteredIdentifiers(u"gmt+2:00"), QStringList{ids[1]});
    EXPECT_EQ(winter.filteredIdentifiers(u"gmt+2:00"), QStringList());
}
