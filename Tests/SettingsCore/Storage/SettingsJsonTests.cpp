/*
 * Tests the JSON form of VantorySettings in both directions: encode writes a record under fixed
 * member names, and decode returns either a complete record or an error that starts with the path
 * of the failing member. Missing, null and unknown members are tolerated so that older and newer
 * texts can be read, while a wrong type or unknown value normally rejects the whole text. A few
 * fields have rules of their own, such as numbers cut to a range or an older member that is read
 * but not written. The helpers at the top build the inputs, and the tests compare parsed JSON
 * objects instead of raw text.
 */
#include "SettingsCore/Storage/SettingsJson.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <limits>

namespace vantory {
namespace {

// Returns the raw result for tests that expect a failure or want to look at the error text.
SettingsJson::DecodeResult decodeText(const char* json)
{
    return SettingsJson::decode(QByteArray(json));
}

// For texts that should decode. A failure is recorded with the error text, and the default record
// returned in its place lets the test carry on without reading an empty optional.
VantorySettings decoded(const char* json)
{
    const auto result = decodeText(json);
    EXPECT_TRUE(result.settings.has_value()) << json << " failed: " << result.error.toStdString();
    return result.settings.value_or(VantorySettings());
}

// Comparing parsed objects makes the tests independent of member order and spacing in the written
// text. Text that is not an object would come back as an empty object.
QJsonObject parsed(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// Dereferences the parse result without a check, so it may be used only with literals that are
// well-formed UUIDs.
Uuid uuid(const char* text)
{
    return *Uuid::parse(QString::fromLatin1(text));
}

// A record in which every field differs from its default.
VantorySettings everythingChanged()
{
    VantorySettings s;
    // Filled by position, as are the shortcuts, notifications and menu bar below, so the values
    // must follow the declaration order of the fields. The 30 and 0 are daysAhead and daysBack,
    // both within the range the reader allows; values outside it would be cut and not read back
    // equal.
    s.general = {true,
                 true,
                 false,
                 RowDensity::minimal,
                 MeetingListOrder::earliestFirst,
                 30,
                 0,
                 TimeZoneMode::manual,
                 QStringLiteral("America/New_York")};
    // A set has no order, but the JSON array does; the expected text below lists these two sorted,
    // as cal-a and cal-b.
    s.calendars.selectedCalendarIDs = {QStringLiteral("cal-b"), QStringLiteral("cal-a")};
    s.calendars.includeTentativeEvents = false;
    s.calendars.includeEventsWithoutLinks = true;
    s.calendars.includeAllDayEvents = true;
    s.calendars.includeDeclinedEvents = true;
    s.calendars.includePendingEvents = false;
    // The quotes and the line break have to be escaped in JSON, and the repeated pattern shows
    // that this list is not treated as a set.
    s.calendars.ignoredTitlePatterns = {QStringLiteral("Focus *"), QStringLiteral("\"Lunch\"\n"),
                                        QStringLiteral("Focus *")};
    // The owner address appears in its three forms, given, absent and empty. The last two mean
    // different things and must not become one when the record is read back.
    s.calendars.calendarLinks = {
        {uuid("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), QStringLiteral("Team"), QStringLiteral("me@example.com")},
        {uuid("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"), QStringLiteral("Holidays ü"), std::nullopt},
        {uuid("11111111-2222-3333-4444-555555555555"), QString(), QString()},
    };
    s.calendars.mergeDuplicateEvents = false;
    s.calendars.calendarColorOverrides = {
        {QStringLiteral("cal-a"), QStringLiteral("#FF0000")},
        {QStringLiteral("ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), QStringLiteral("#00FF00")}};
    s.calendars.disabledCalendarLinkIDs = {QStringLiteral("ics:0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0")};
    s.meetingApps.defaultBehavior = OpenBehavior::firefox;
    s.meetingApps.behaviorByPlatformID = {{QStringLiteral("zoom"), OpenBehavior::nativeApp},
                                          {QStringLiteral("meet"), OpenBehavior::edge}};
    s.meetingApps.userConfiguredPlatformIDs = {QStringLiteral("zoom")};
    // This has to be a service the reader knows, because an unknown one would read back as
    // "automatic" and break the comparison.
    s.meetingApps.shortcutCreateMeetingServiceID = QStringLiteral("custom");
    s.meetingApps.customCreateMeetingURL = QStringLiteral("https://example.com/new?x=1&y=2");
    // The empty first shortcut stands for a removed one and must not turn into the default when
    // read.
    s.shortcuts = {QString(), QStringLiteral("ctrl+alt+j"), QStringLiteral("cmd+shift+n"),
                   QStringLiteral("cmd+shift+v")};
    // 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold, so it
    // survives only if numbers stay 64-bit integers on the way out and back. The negative lead
    // time and the smallest qint64 must pass without being cut.
    s.notifications = {false, -3, true, false, 0, 9007199254740993, std::numeric_limits<qint64>::min(), true, 60, true};
    s.menuBar = {MenuBarTitleStyle::hidden,    std::numeric_limits<qint64>::max(),
                 MenuBarTimeStyle::startTime,  false,
                 MenuBarIconStyle::monochrome, true};
    // Bookmarks are a list whose order is kept, so B2 has to stay before B1.
    s.bookmarks = {{QStringLiteral("B2"), QStringLiteral("Stand-up"), QStringLiteral("https://meet.example/abc")},
                   {QStringLiteral("B1"), QString(), QString()}};
    s.dismissedMeetingIDs = {QStringLiteral("ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F:uid-1"), QStringLiteral("x")};
    return s;
}

TEST(SettingsJsonTest, RecordsReadBackEqual)
{
    EXPECT_EQ(decoded(SettingsJson::encode(VantorySettings::defaults())), VantorySettings::defaults());
    const VantorySettings changed = everythingChanged();
    // This works only while everythingChanged really changes each field: a field left at its
    // default would read back equal even if it were never written.
    EXPECT_EQ(decoded(SettingsJson::encode(changed)), changed);
}

TEST(SettingsJsonTest, WritesEveryMemberUnderItsName)
{
    // The stored names are the contract with files written by other versions, so spell them out.
    const QJsonObject expected = parsed(R"({
      "general": {"launchAtLogin": true, "use24HourClock": true, "showCountdownInMenuBar": false,
        "rowDensity": "minimal", "meetingListOrder": "earliestFirst", "daysAhead": 30, "daysBack": 0,
        "timeZoneMode": "manual", "manualTimeZoneIdentifier": "America/New_York"},
      "calendars": {"selectedCalendarIDs": ["cal-a", "cal-b"],
        "calendarLinks": [
          {"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "Team", "ownerEmail": "me@example.com"},
          {"id": "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "name": "Holidays ü"},
          {"id": "11111111-2222-3333-4444-555555555555", "name": "", "ownerEmail": ""}],
        "mergeDuplicateEvents": false,
        "calendarColorOverrides": {"cal-a": "#FF0000", "ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F": "#00FF00"},
        "disabledCalendarLinkIDs": ["ics:0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"],
        "includeTentativeEvents": false, "includeEventsWithoutLinks": true, "includeAllDayEvents": true,
        "includeDeclinedEvents": true, "includePendingEvents": false,
        "ignoredTitlePatterns": ["Focus *", "\"Lunch\"\n", "Focus *"]},
      "meetingApps": {"defaultBehavior": "firefox", "behaviorByPlatformID": {"zoom": "nativeApp", "meet": "edge"},
        "userConfiguredPlatformIDs": ["zoom"], "shortcutCreateMeetingServiceID": "custom",
        "customCreateMeetingURL": "https://example.com/new?x=1&y=2"},
      "shortcuts": {"togglePopover": "", "joinNextMeeting": "ctrl+alt+j", "createMeeting": "cmd+shift+n",
        "openClipboardLink": "cmd+shift+v"},
      "notifications": {"enabled": false, "leadTimeMinutes": -3, "redactTitles": true, "useInAppNotifications": false,
        "minAttendeesForNotification": 0, "snoozeMinutes": 9007199254740993,
        "autoDismissAfterStartMinutes": -9223372036854775808, "autoJoinAtStart": true, "stackAfterSeconds": 60,
        "stackTipDismissed": true},
      "menuBar": {"titleStyle": "hidden", "titleMaxLength": 9223372036854775807, "timeStyle": "startTime",
        "showJoinButton": false, "iconStyle": "monochrome", "showsWeekdayInIcon": true},
      "bookmarks": [{"id": "B2", "name": "Stand-up", "url": "https://meet.example/abc"}, {"id": "B1", "name": "", "url": ""}],
      "dismissedMeetingIDs": ["ics:E621E1F8-C36C-495A-93FC-0C247A3E6E5F:uid-1", "x"]
    })");
    // Object equality fails on a missing member as well as on an extra one, so a new stored field
    // has to be added to the text above. Arrays compare in order, which means sets have to be
    // written sorted. The second calendar link expects no ownerEmail at all, since an absent
    // address is left out and not written as null.
    EXPECT_EQ(parsed(SettingsJson::encode(everythingChanged())), expected);
}

TEST(SettingsJsonTest, MissingOrNullMembersTakeTheirDefaults)
{
    VantorySettings expected = VantorySettings::defaults();
    // The time zone is the exception to the plain defaults: when it is missing or null, the reader
    // fills in the identifier of the system's zone.
    expected.general.manualTimeZoneIdentifier = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    // The three texts leave out everything, set whole sections to null, and set single fields to
    // null. All must give the same record, so null means the same as missing at each of these
    // levels.
    for (
        const char* json : {
            "{}",
            R"({"general": null, "calendars": null, "meetingApps": null, "shortcuts": null,
                 "notifications": null, "menuBar": null, "bookmarks": null, "dismissedMeetingIDs": null})",
            R"({"general": {"launchAtLogin": null, "daysAhead": null, "rowDensity": null, "manualTimeZoneIdentifier": null},
                 "calendars": {"selectedCalendarIDs": null, "calendarColorOverrides": null, "calendarLinks": null},
                 "meetingApps": {"behaviorByPlatformID": null, "shortcutCreateMeetingServiceID": null,
                                 "createMeetingServiceID": null},
                 "shortcuts": {"togglePopover": null}, "notifications": {}, "menuBar": {"titleMaxLength": null}})",
        }) {
        EXPECT_EQ(decoded(json), expected) << json;
    }

    // Starts from the expected record above so that the filled-in time zone is included. One given
    // field must not disturb the defaults of its neighbours in the same section.
    VantorySettings onlyDaysAhead = expected;
    onlyDaysAhead.general.daysAhead = 3;
    EXPECT_EQ(decoded(R"({"general": {"daysAhead": 3}})"), onlyDaysAhead);
}

TEST(SettingsJsonTest, CutsOnlyTheThreeRangedNumbers)
{
    // Each case checks all five numbers, so a cut applied to the wrong field shows up as well. A
    // field the text does not mention is expected at its default: 7, 1, 0, 24 and 5 in this order.
    struct Case {
        const char* json;
        qint64 daysAhead, daysBack, stackAfterSeconds, titleMaxLength, leadTimeMinutes;
    };
    // The ranges are 0 to 30 for daysAhead, 0 to 14 for daysBack, and 0 upwards for
    // stackAfterSeconds. So 45 becomes 30, 20 becomes 14 and -10 becomes 0, while 600 seconds
    // stays. Title length and lead time are taken as written, even at 0, 500 or -3. The smallest
    // qint64 must end at 0 without wrapping round.
    const Case cases[] = {
        {R"({"general": {"daysAhead": 45, "daysBack": 20}})", 30, 14, 0, 24, 5},
        {R"({"general": {"daysAhead": -2, "daysBack": -1}})", 0, 0, 0, 24, 5},
        {R"({"general": {"daysAhead": 30, "daysBack": 14}})", 30, 14, 0, 24, 5},
        {R"({"general": {"daysAhead": -9223372036854775808}})", 0, 1, 0, 24, 5},
        {R"({"notifications": {"stackAfterSeconds": -10, "leadTimeMinutes": -3}})", 7, 1, 0, 24, -3},
        {R"({"notifications": {"stackAfterSeconds": 600}, "menuBar": {"titleMaxLength": 0}})", 7, 1, 600, 0, 5},
        {R"({"menuBar": {"titleMaxLength": 500}})", 7, 1, 0, 500, 5},
    };
    for (const Case& c : cases) {
        const VantorySettings s = decoded(c.json);
        EXPECT_EQ(s.general.daysAhead, c.daysAhead) << c.json;
        EXPECT_EQ(s.general.daysBack, c.daysBack) << c.json;
        EXPECT_EQ(s.notifications.stackAfterSeconds, c.stackAfterSeconds) << c.json;
        EXPECT_EQ(s.menuBar.titleMaxLength, c.titleMaxLength) << c.json;
        EXPECT_EQ(s.notifications.leadTimeMinutes, c.leadTimeMinutes) << c.json;
    }
}

TEST(SettingsJsonTest, IntegersMustBeIntegralAndWithin64Bits)
{
    // The number is kept as text because its spelling matters: 5 and 5.0 reach the reader in
    // different ways.
    struct Case {
        const char* number;
        std::optional<qint64> value; // nothing: the whole text is unreadable
    };
    // The limits are tested on both sides: 9223372036854775807 is the largest qint64 and passes,
    // and one more is refused instead of being rounded or wrapped. 9007199254740993 passes as
    // plain digits, but with ".0" it goes through a double, which would make it 9007199254740992,
    // so it is refused. Strings, booleans and arrays are not converted to numbers.
    const Case cases[] = {
        {"12", 12},
        {"-0", 0},
        // Integral values written another way are still integers while a double holds them exactly.
        {"1e3", 1000},
        {"5.0", 5},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9007199254740993", 9007199254740993},
        {"3.5", std::nullopt},
        {"-0.5", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1e19", std::nullopt},
        // Rounded through a double: the value read would not be the value written.
        {"9007199254740993.0", std::nullopt},
        {"1e18", std::nullopt},
        {"\"12\"", std::nullopt},
        {"true", std::nullopt},
        {"[12]", std::nullopt},
    };
    for (const Case& c : cases) {
        // The text is joined by hand so that the number reaches the decoder exactly as spelled.
        // titleMaxLength is used because it is not cut to a range, which would hide the value that
        // was read.
        const QByteArray json = QByteArray(R"({"menuBar": {"titleMaxLength": )") + c.number + "}}";
        const auto result = SettingsJson::decode(json);
        if (c.value) {
            // Stops the test before the missing record would be read in the next check.
            ASSERT_TRUE(result.settings) << c.number << ": " << result.error.toStdString();
            EXPECT_EQ(result.settings->menuBar.titleMaxLength, *c.value) << c.number;
        } else {
            EXPECT_FALSE(result.settings) << c.number;
            // An error has the form path, colon, space, reason. Taking the part before the first
            // ": " checks the path and leaves the wording of the reason free.
            EXPECT_EQ(result.error.section(QStringLiteral(": "), 0, 0), QStringLiteral("menuBar.titleMaxLength"))
                << c.number;
        }
    }
    // The same digits elsewhere in the text (a string, another member) do not vouch for a rounded number.
    EXPECT_FALSE(
        decodeText(R"({"x": "-9223372036854775808", "menuBar": {"titleMaxLength": -9223372036854775809}})").settings);
}

// One bad member rejects the whole text, so no half-read record can be taken for the user's
// settings and written back later.
TEST(SettingsJsonTest, WrongKindsAndUnknownTextsMakeTheWholeTextUnreadable)
{
    struct Case {
        const char* json;
        const char* failingMember;
    };
    // Paths join members with dots and give the index for lists of objects, as in
    // calendarLinks[0].id, and the key for maps, as in behaviorByPlatformID.meet. A list of plain
    // strings is reported as a whole, without an index. Names of enum values are case-sensitive,
    // so "Compact" fails. Inside a link or bookmark, id and name are required, and null does not
    // replace them. An older createMeetingServiceID of the wrong type fails even when the newer
    // member is present and would win.
    const Case cases[] = {
        {"", "not JSON"},
        {R"({"general": {"daysAhead": 3})", "not JSON"},
        {"[]", "not a JSON object"},
        {R"("{}")", "not JSON"},
        {R"({"general": []})", "general"},
        {R"({"general": "x"})", "general"},
        {R"({"general": {"launchAtLogin": "true"}})", "general.launchAtLogin"},
        {R"({"general": {"use24HourClock": 1}})", "general.use24HourClock"},
        {R"({"general": {"daysAhead": 3.5}})", "general.daysAhead"},
        {R"({"general": {"rowDensity": "Compact"}})", "general.rowDensity"},
        {R"({"general": {"rowDensity": 0}})", "general.rowDensity"},
        {R"({"general": {"timeZoneMode": "Manual"}})", "general.timeZoneMode"},
        {R"({"general": {"manualTimeZoneIdentifier": 1}})", "general.manualTimeZoneIdentifier"},
        {R"({"calendars": {"selectedCalendarIDs": ["a", 1]}})", "calendars.selectedCalendarIDs"},
        {R"({"calendars": {"selectedCalendarIDs": "a"}})", "calendars.selectedCalendarIDs"},
        {R"({"calendars": {"ignoredTitlePatterns": [null]}})", "calendars.ignoredTitlePatterns"},
        {R"({"calendars": {"calendarColorOverrides": {"a": 1}}})", "calendars.calendarColorOverrides.a"},
        {R"({"calendars": {"calendarColorOverrides": ["a"]}})", "calendars.calendarColorOverrides"},
        {R"({"calendars": {"calendarLinks": {}}})", "calendars.calendarLinks"},
        {R"({"calendars": {"calendarLinks": [null]}})", "calendars.calendarLinks[0]"},
        {R"({"calendars": {"calendarLinks": [{"name": "A"}]}})", "calendars.calendarLinks[0].id"},
        {R"({"calendars": {"calendarLinks": [{"id": null, "name": "A"}]}})", "calendars.calendarLinks[0].id"},
        {R"({"calendars": {"calendarLinks": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}]}})",
         "calendars.calendarLinks[0].name"},
        {R"({"calendars": {"calendarLinks": [{"id": "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", "name": "A"}]}})",
         "calendars.calendarLinks[0].id"},
        {R"({"calendars": {"calendarLinks": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "A", "ownerEmail": 5}]}})",
         "calendars.calendarLinks[0].ownerEmail"},
        {R"({"meetingApps": {"defaultBehavior": "netscape"}})", "meetingApps.defaultBehavior"},
        {R"({"meetingApps": {"behaviorByPlatformID": {"zoom": "nativeApp", "meet": "NativeApp"}}})",
         "meetingApps.behaviorByPlatformID.meet"},
        {R"({"meetingApps": {"behaviorByPlatformID": {"zoom": null}}})", "meetingApps.behaviorByPlatformID.zoom"},
        {R"({"meetingApps": {"shortcutCreateMeetingServiceID": 1}})", "meetingApps.shortcutCreateMeetingServiceID"},
        {R"({"meetingApps": {"createMeetingServiceID": false}})", "meetingApps.createMeetingServiceID"},
        {R"({"meetingApps": {"shortcutCreateMeetingServiceID": "zoom", "createMeetingServiceID": 5}})",
         "meetingApps.createMeetingServiceID"},
        {R"({"shortcuts": {"togglePopover": false}})", "shortcuts.togglePopover"},
        {R"({"notifications": {"enabled": "yes"}})", "notifications.enabled"},
        {R"({"notifications": {"stackAfterSeconds": "20"}})", "notifications.stackAfterSeconds"},
        {R"({"menuBar": {"titleStyle": "title"}})", "menuBar.titleStyle"},
        {R"({"menuBar": {"timeStyle": "none"}})", "menuBar.timeStyle"},
        {R"({"menuBar": {"iconStyle": "colour"}})", "menuBar.iconStyle"},
        {R"({"bookmarks": [{"id": "1", "name": "A"}]})", "bookmarks[0].url"},
        {R"({"bookmarks": [{"id": "1", "name": null, "url": "u"}]})", "bookmarks[0].name"},
        {R"({"bookmarks": [{"id": 1, "name": "A", "url": "u"}]})", "bookmarks[0].id"},
        {R"({"bookmarks": {}})", "bookmarks"},
        {R"({"dismissedMeetingIDs": [true]})", "dismissedMeetingIDs"},
    };
    for (const Case& c : cases) {
        const auto result = decodeText(c.json);
        EXPECT_FALSE(result.settings) << c.json;
        // Text that cannot be read at all has no member path, so the first part of the error says
        // "not JSON" or "not a JSON object" instead.
        EXPECT_EQ(result.error.section(QStringLiteral(": "), 0, 0), QString::fromUtf8(c.failingMember))
            << c.json << " failed with: " << result.error.toStdString();
    }
}

// An exception to the rule above: a meeting list order of the wrong type or with an unknown name
// falls back to a value and does not reject the text.
TEST(SettingsJsonTest, BadMeetingListOrderReadsAsUpcomingFirst)
{
    for (const char* value : {R"("upcoming")", R"("EarliestFirst")", "1", "true", "[]", "{}"}) {
        // daysAhead follows the bad value in the same section, so the test also shows that the
        // neighbouring field is still read.
        const QByteArray json = QByteArray(R"({"general": {"meetingListOrder": )") + value + R"(, "daysAhead": 3}})";
        const auto result = SettingsJson::decode(json);
        ASSERT_TRUE(result.settings) << value << ": " << result.error.toStdString();
        EXPECT_EQ(result.settings->general.meetingListOrder, MeetingListOrder::upcomingFirst) << value;
        EXPECT_EQ(result.settings->general.daysAhead, 3) << value;
    }
    // A valid name must still be honoured; without this check, a reader that ignored the member
    // and always gave upcomingFirst would pass.
    EXPECT_EQ(decoded(R"({"general": {"meetingListOrder": "earliestFirst"}})").general.meetingListOrder,
              MeetingListOrder::earliestFirst);
}

TEST(SettingsJsonTest, CreateMeetingServiceRule)
{
    // Only the meetingApps object is given; the loop wraps it in the outer object.
    struct Case {
        const char* meetingApps;
        const char* service;
    };
    // The newer shortcutCreateMeetingServiceID decides whenever it is a string, even an unknown
    // one: "webex" gives "automatic" although the older member says "teams". Only when it is
    // missing or null is createMeetingServiceID consulted. From there teams, zoom and custom are
    // taken over, but "meet" becomes "automatic", unlike in the newer member. The comparison is
    // case-sensitive, so "Meet" is unknown.
    const Case cases[] = {
        {R"({"shortcutCreateMeetingServiceID": "zoom"})", "zoom"},
        {R"({"shortcutCreateMeetingServiceID": "meet"})", "meet"},
        {R"({"shortcutCreateMeetingServiceID": "custom", "createMeetingServiceID": "teams"})", "custom"},
        {R"({"shortcutCreateMeetingServiceID": "webex", "createMeetingServiceID": "teams"})", "automatic"},
        {R"({"shortcutCreateMeetingServiceID": "Meet"})", "automatic"},
        {R"({"shortcutCreateMeetingServiceID": "automatic"})", "automatic"},
        {R"({"shortcutCreateMeetingServiceID": ""})", "automatic"},
        {R"({"createMeetingServiceID": "meet"})", "automatic"},
        {R"({"createMeetingServiceID": "teams"})", "teams"},
        {R"({"createMeetingServiceID": "zoom"})", "zoom"},
        {R"({"createMeetingServiceID": "custom"})", "custom"},
        {R"({"createMeetingServiceID": "webex"})", "automatic"},
        {R"({"shortcutCreateMeetingServiceID": null, "createMeetingServiceID": "zoom"})", "zoom"},
        {"{}", "automatic"},
    };
    for (const Case& c : cases) {
        const QByteArray json = QByteArray(R"({"meetingApps": )") + c.meetingApps + "}";
        const auto result = SettingsJson::decode(json);
        ASSERT_TRUE(result.settings) << c.meetingApps << ": " << result.error.toStdString();
        EXPECT_EQ(result.settings->meetingApps.shortcutCreateMeetingServiceID, QString::fromUtf8(c.service))
            << c.meetingApps;
    }

    // The older member is read, never written.
    const VantorySettings migrated = decoded(R"({"meetingApps": {"createMeetingServiceID": "teams"}})");
    // Encoding the migrated record moves the choice to the newer name, so the next read no longer
    // depends on the older member.
    const QJsonObject written = parsed(SettingsJson::encode(migrated)).value(QStringLiteral("meetingApps")).toObject();
    EXPECT_EQ(written.value(QStringLiteral("shortcutCreateMeetingServiceID")).toString(), QStringLiteral("teams"));
    EXPECT_FALSE(written.contains(QStringLiteral("createMeetingServiceID")));
}

// An empty text means the user removed the shortcut, and a missing member means it was never set.
// Only the missing one gets a default, as joinNextMeeting does here.
TEST(SettingsJsonTest, RemovedShortcutStaysRemoved)
{
    const VantorySettings s = decoded(R"({"shortcuts": {"togglePopover": "", "createMeeting": "cmd+shift+n"}})");
    EXPECT_EQ(s.shortcuts.togglePopover, QString());
    EXPECT_EQ(s.shortcuts.joinNextMeeting, QStringLiteral("cmd+shift+j"));
    EXPECT_EQ(s.shortcuts.createMeeting, QStringLiteral("cmd+shift+n"));
    // The empty text has to be written out as well; if it were skipped, the next read would bring
    // the default shortcut back.
    EXPECT_EQ(decoded(SettingsJson::encode(s)).shortcuts.togglePopover, QString());
}

TEST(SettingsJsonTest, LinkOwnerAddressAndIdentifierForms)
{
    // The first id is in lower case, the second link has a null owner, and the third has an empty
    // owner and an unknown member. All three forms are accepted.
    const VantorySettings s = decoded(R"({"calendars": {"calendarLinks": [
        {"id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "name": "A"},
        {"id": "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "name": "B", "ownerEmail": null},
        {"id": "11111111-2222-3333-4444-555555555555", "name": "C", "ownerEmail": "", "colour": "ignored"}]}})");
    // Asserted because the checks below index the list.
    ASSERT_EQ(s.calendars.calendarLinks.size(), 3);
    EXPECT_EQ(s.calendars.calendarLinks[0].ownerEmail, std::nullopt);
    EXPECT_EQ(s.calendars.calendarLinks[1].ownerEmail, std::nullopt);
    // This expects an optional that holds an empty text, which is not the same as the empty
    // optionals of the two links above.
    EXPECT_EQ(s.calendars.calendarLinks[2].ownerEmail, QString());

    const QJsonArray written = parsed(SettingsJson::encode(s))
                                   .value(QStringLiteral("calendars"))
                                   .toObject()
                                   .value(QStringLiteral("calendarLinks"))
                                   .toArray();
    // The id read in lower case is written in upper case. The owner is left out for the first two
    // links, so the null given for the second does not come back.
    EXPECT_EQ(written[0].toObject(), parsed(R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "A"})"));
    EXPECT_EQ(written[1].toObject(), parsed(R"({"id": "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "name": "B"})"));
    EXPECT_EQ(written[2].toObject(),
              parsed(R"({"id": "11111111-2222-3333-4444-555555555555", "name": "C", "ownerEmail": ""})"));
}

TEST(SettingsJsonTest, SetsIgnoreRepeatsAndListsKeepThem)
{
    // The same kind of input array is used for both types of field: repeats vanish where the
    // record holds a set and remain where it holds a list.
    const VantorySettings s = decoded(R"({"calendars": {"selectedCalendarIDs": ["a", "b", "a"],
        "ignoredTitlePatterns": ["x", "x"]}, "dismissedMeetingIDs": ["m", "m"]})");
    EXPECT_EQ(s.calendars.selectedCalendarIDs, (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(s.calendars.ignoredTitlePatterns, (QStringList{QStringLiteral("x"), QStringLiteral("x")}));
    EXPECT_EQ(s.dismissedMeetingIDs, QSet<QString>{QStringLiteral("m")});
}

TEST(SettingsJsonTest, UnknownMembersAreSkippedAndNotWrittenBack)
{
    // Unknown members appear at the top level, before a known field and after one, and the known
    // fields around them must still be read.
    const VantorySettings s = decoded(R"({"futureSection": {"a": 1}, "general": {"futureFlag": "x", "daysBack": 2},
        "menuBar": {"titleMaxLength": 10, "glow": true}})");
    EXPECT_EQ(s.general.daysBack, 2);
    EXPECT_EQ(s.menuBar.titleMaxLength, 10);

    // The output is built from the record alone, which has no place for unknown members, so they
    // are dropped on the next save.
    const QJsonObject written = parsed(SettingsJson::encode(s));
    EXPECT_FALSE(written.contains(QStringLiteral("futureSection")));
    EXPECT_FALSE(written.value(QStringLiteral("general")).toObject().contains(QStringLiteral("futureFlag")));
    EXPECT_FALSE(written.value(QStringLiteral("menuBar")).toObject().contains(QStringLiteral("glow")));
    // An upgrade fills in what the older text lacked.
    EXPECT_EQ(
        written.value(QStringLiteral("notifications")).toObject().value(QStringLiteral("snoozeMinutes")).toInteger(),
        5);
}

} // namespace
} // namespace vantory
