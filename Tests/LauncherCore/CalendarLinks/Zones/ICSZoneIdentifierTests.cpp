/*
 * Tests the checks that turn a zone name from a calendar into a usable time zone. Names pass
 * through stages: a syntax check on the text alone, a check that the name leads to a real file
 * inside the zone folder, and a separate reading of names that spell out a UTC offset. The last
 * test runs platformZone over names of these kinds and compares the two file checks on the real
 * system folder. The link tests build their own temporary folders, while the platform test depends
 * on the zone files installed on the machine.
 */
#include "LauncherCore/CalendarLinks/Zones/ICSZoneIdentifier.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vantory {
namespace {

TEST(ICSZoneIdentifier, NameSyntax)
{
    struct Case {
        QString name;
        bool accepted;
    };
    // The length limit is inclusive: 64 characters pass and 65 fail. Rejection covers empty path
    // segments (a leading, doubled or trailing slash), dot segments, spaces, commas, angle
    // brackets, backslashes, non-ASCII letters and a trailing NUL, which the QString keeps as a
    // real character.
    const Case cases[] = {
        {"Europe/Berlin", true},
        {"America/Argentina/Buenos_Aires", true},
        {"Etc/GMT+12", true},
        {"America/Port-au-Prince", true},
        {"EST5EDT", true},
        {QString(64, u'A'), true},
        {QString(65, u'A'), false},
        {"", false},
        {"../../etc/passwd", false},
        {"Europe/../../etc/passwd", false},
        {"/etc/localtime", false},
        {"Europe//Berlin", false},
        {"Europe/Berlin/", false},
        {"./Europe/Berlin", false},
        {"EST5EDT,M3.2.0,M11.1.0", false},
        {"<+0330>-3:30", false},
        {"W. Europe Standard Time", false},
        {"Europe/Z\u00FCrich", false},
        {"Europe\\Berlin", false},
        {QStringLiteral("Europe/Berlin") + QChar(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ICSZoneIdentifier::hasNameSyntax(c.name), c.accepted);
    }
}

TEST(ICSZoneIdentifier, ZoneFilesMustStayInsideTheFolder)
{
    QTemporaryDir outside;
    QTemporaryDir root;
    ASSERT_TRUE(outside.isValid() && root.isValid());
    const QString secret = outside.filePath(QStringLiteral("secret"));
    // The temporary QFile creates an empty file and closes it at the end of the statement. Empty
    // is enough here, because Area/Zone is made the same way and is still expected to be accepted.
    QFile(secret).open(QIODevice::WriteOnly);
    QDir(root.path()).mkpath(QStringLiteral("Area"));
    QFile(root.filePath(QStringLiteral("Area/Zone"))).open(QIODevice::WriteOnly);
    // A relative link target is resolved from the link's own folder, so "Zone" means Area/Zone.
    ASSERT_TRUE(QFile::link(QStringLiteral("Zone"), root.filePath(QStringLiteral("Area/Alias"))));
    ASSERT_TRUE(QFile::link(secret, root.filePath(QStringLiteral("Escape"))));
    ASSERT_TRUE(QFile::link(outside.path(), root.filePath(QStringLiteral("Elsewhere"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("Area/Nothing"), root.filePath(QStringLiteral("Dangling"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("Area/Zone")), root.filePath(QStringLiteral("Absolute"))));
    // Out and back in, as "localtime" does through /etc.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("Area/Zone")), outside.filePath(QStringLiteral("back"))));
    // The final target, Area/Zone, lies inside the root, but the path to it passes through the
    // outside folder. Comparing only the fully resolved path with the root would accept it, so
    // this case needs each hop to be checked.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("back")), root.filePath(QStringLiteral("Roundabout"))));
    // A link to itself never reaches a file, so the lookup has to end with a refusal rather than
    // follow it for ever.
    ASSERT_TRUE(QFile::link(QStringLiteral("Loop"), root.filePath(QStringLiteral("Loop"))));

    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"Area/Zone", true},     {"Area/Alias", true}, // links within the folder are how the database spells old names
        {"Area", false}, // a folder
        {"Area/Missing", false}, {"Escape", false},    {"Elsewhere/secret", false},
        {"Dangling", false},     {"Absolute", true},   {"Roundabout", false},
        {"Loop", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ICSZoneIdentifier::isZoneInfoFile(QString::fromLatin1(c.name), root.path()), c.accepted);
    }
    // A root that does not exist gives a plain false, even for a well-formed name.
    EXPECT_FALSE(ICSZoneIdentifier::isZoneInfoFile(u"Area/Zone", root.filePath(QStringLiteral("absent"))));
}

TEST(ICSZoneIdentifier, UtcOffsetNames)
{
    struct Case {
        const char* name;
        std::optional<int> offset;
    };
    // Offsets are in seconds: +05:30 is 5 * 3600 + 30 * 60 = 19800. The range ends at 14:00 on
    // both sides, inclusive, and minutes stop at 59. The prefix is case-sensitive, both fields
    // need two digits and the colon, and trailing text is refused.
    const Case cases[] = {
        {"UTC+05:30", 19800},
        {"UTC-08:00", -28800},
        {"UTC+14:00", 50400},
        {"UTC-14:00", -50400},
        {"UTC+00:00", 0},
        {"UTC+14:30", std::nullopt},
        {"UTC+15:00", std::nullopt},
        {"UTC+05:60", std::nullopt},
        {"UTC+5:30", std::nullopt},
        {"UTC+0530", std::nullopt},
        {"UTC", std::nullopt},
        {"utc+05:30", std::nullopt},
        {"UTC+05:30 ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ICSZoneIdentifier::utcOffsetId(QString::fromLatin1(c.name)), c.offset);
    }
}

TEST(ICSZoneIdentifier, PlatformZones)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> id;
    };
    const Case cases[] = {
        {"Europe/Berlin", QByteArray("Europe/Berlin")},
        {"Asia/Calcutta", QByteArray("Asia/Calcutta")}, // a link, and missing from Qt's list
        {"UTC", QByteArray("UTC")},
        {"EST5EDT", QByteArray("EST5EDT")},
        // Qt would read these as a path or a POSIX rule; none reaches it.
        {"../../etc/passwd", std::nullopt},
        {"/etc/localtime", std::nullopt},
        {"EST5EDT,M3.2.0,M11.1.0", std::nullopt},
        {"CET-1CEST,M3.5.0,M10.5.0/3", std::nullopt},
        {"localtime", std::nullopt}, // a link out of the folder, to the machine's own zone
        {"Europe/Nowhere", std::nullopt},
        {"zone.tab", std::nullopt},
        {"leapseconds", std::nullopt}, // a file, but not a zone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QTimeZone> zone = ICSZoneIdentifier::platformZone(QString::fromLatin1(c.name));
        EXPECT_EQ(zone.has_value(), c.id.has_value());
        // Both sides are tested before being dereferenced, since a mismatch has already been
        // reported above and reading an empty optional would be undefined.
        if (zone && c.id) {
            EXPECT_EQ(zone->id(), *c.id);
        }
        // Asked again, the answer comes from the process's cache and is the same.
        EXPECT_EQ(ICSZoneIdentifier::platformZone(QString::fromLatin1(c.name)).has_value(), c.id.has_value());
        // The check bound to the system folder must agree with the general one given that same
        // folder, for refused names as well as accepted ones.
        EXPECT_EQ(
            ICSZoneIdentifier::isSystemZoneFile(QString::fromLatin1(c.name)),
            ICSZoneIdentifier::isZoneInfoFile(QString::fromLatin1(c.name), ICSZoneIdentifier::systemZoneInfoFolder));
    }
    // No zone file is involved here: the offset form yields a zone that is 19800 seconds ahead of
    // UTC.
    const std::optional<QTimeZone> india = ICSZoneIdentifier::platformZone(u"UTC+05:30");
    ASSERT_TRUE(india.has_value());
    EXPECT_EQ(india->offsetFromUtc(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)), 19800);
}

} // namespace
} // namespace vantory
