/*
 * Converts the settings record to compact JSON and back. Encoding builds one object from a toJson
 * overload per section. Decoding checks that the bytes hold a JSON object, then passes a reader
 * for each section to the matching read function, which starts from the defaults and overwrites
 * them with what is present. Problems found on the way collect in one shared state that is tested
 * at the end, so the result is either a whole record or an error text. Member names appear in both
 * halves as separate literals and have to be changed together.
 */
#include "SettingsCore/Storage/SettingsJson.h"

#include "SharedCore/StrictJson.h"
#include "SharedCore/StrictJsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>

namespace vantory::SettingsJson {

namespace {

// The raw texts of the services the create-meeting hot key can name (CreateMeetingService lives
// in a library above this one); any other text means "automatic".
const QStringList createMeetingServices{QStringLiteral("meet"), QStringLiteral("zoom"), QStringLiteral("teams"),
                                        QStringLiteral("custom")};

// ---------------------------------------------------------------------------------------------
// Writing

QJsonArray sortedArray(const QSet<QString>& set)
{
    // A QSet iterates in an arbitrary order that can differ between runs. Sorting makes equal sets
    // produce equal JSON: a set of "b" and "a" is written as ["a","b"].
    QStringList texts(set.cbegin(), set.cend());
    std::sort(texts.begin(), texts.end());
    return QJsonArray::fromStringList(texts);
}

QJsonObject textMap(const QMap<QString, QString>& map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QJsonObject toJson(const GeneralSettings& s)
{
    // Enums are stored by their raw text rather than their number, so reordering the enumerators
    // does not change the meaning of saved settings.
    return {
        {QStringLiteral("launchAtLogin"), s.launchAtLogin},
        {QStringLiteral("use24HourClock"), s.use24HourClock},
        {QStringLiteral("showCountdownInMenuBar"), s.showCountdownInMenuBar},
        {QStringLiteral("rowDensity"), rawValue(s.rowDensity)},
        {QStringLiteral("meetingListOrder"), rawValue(s.meetingListOrder)},
        {QStringLiteral("daysAhead"), s.daysAhead},
        {QStringLiteral("daysBack"), s.daysBack},
        {QStringLiteral("timeZoneMode"), rawValue(s.timeZoneMode)},
        {QStringLiteral("manualTimeZoneIdentifier"), s.manualTimeZoneIdentifier},
    };
}

QJsonObject toJson(const CalendarLink& link)
{
    QJsonObject object{
        {QStringLiteral("id"), link.id.text()},
        {QStringLiteral("name"), link.name},
    };
    // An absent address is left out rather than written as an empty text, which lets readLink tell
    // "no address" from an empty one.
    if (link.ownerEmail)
        object.insert(QStringLiteral("ownerEmail"), *link.ownerEmail);
    return object;
}

QJsonObject toJson(const CalendarSettings& s)
{
    // Links keep their list order, and so do the ignored title patterns below; just the two sets
    // of IDs are sorted, because they have no order of their own.
    QJsonArray links;
    for (const CalendarLink& link : s.calendarLinks)
        links.append(toJson(link));
    return {
        {QStringLiteral("selectedCalendarIDs"), sortedArray(s.selectedCalendarIDs)},
        {QStringLiteral("calendarLinks"), links},
        {QStringLiteral("mergeDuplicateEvents"), s.mergeDuplicateEvents},
        {QStringLiteral("calendarColorOverrides"), textMap(s.calendarColorOverrides)},
        {QStringLiteral("disabledCalendarLinkIDs"), sortedArray(s.disabledCalendarLinkIDs)},
        {QStringLiteral("includeTentativeEvents"), s.includeTentativeEvents},
        {QStringLiteral("includeEventsWithoutLinks"), s.includeEventsWithoutLinks},
        {QStringLiteral("includeAllDayEvents"), s.includeAllDayEvents},
        {QStringLiteral("includeDeclinedEvents"), s.includeDeclinedEvents},
        {QStringLiteral("includePendingEvents"), s.includePendingEvents},
        {QStringLiteral("ignoredTitlePatterns"), QJsonArray::fromStringList(s.ignoredTitlePatterns)},
    };
}

QJsonObject toJson(const MeetingAppSettings& s)
{
    // Platform IDs become member names and behaviours their raw texts, so this object needs its
    // own loop; textMap handles maps whose values are already texts.
    QJsonObject behaviors;
    for (auto it = s.behaviorByPlatformID.cbegin(); it != s.behaviorByPlatformID.cend(); ++it)
        behaviors.insert(it.key(), rawValue(it.value()));
    // The older "createMeetingServiceID" is only ever read.
    return {
        {QStringLiteral("defaultBehavior"), rawValue(s.defaultBehavior)},
        {QStringLiteral("behaviorByPlatformID"), behaviors},
        {QStringLiteral("userConfiguredPlatformIDs"), sortedArray(s.userConfiguredPlatformIDs)},
        {QStringLiteral("shortcutCreateMeetingServiceID"), s.shortcutCreateMeetingServiceID},
        {QStringLiteral("customCreateMeetingURL"), s.customCreateMeetingURL},
    };
}

QJsonObject toJson(const ShortcutSettings& s)
{
    // Empty texts are written like any other. Leaving them out would bring a removed shortcut back
    // as its default on the next reading.
    return {
        {QStringLiteral("togglePopover"), s.togglePopover},
        {QStringLiteral("joinNextMeeting"), s.joinNextMeeting},
        {QStringLiteral("createMeeting"), s.createMeeting},
        {QStringLiteral("openClipboardLink"), s.openClipboardLink},
    };
}

QJsonObject toJson(const NotificationSettings& s)
{
    return {
        {QStringLiteral("enabled"), s.enabled},
        {QStringLiteral("leadTimeMinutes"), s.leadTimeMinutes},
        {QStringLiteral("redactTitles"), s.redactTitles},
        {QStringLiteral("useInAppNotifications"), s.useInAppNotifications},
        {QStringLiteral("minAttendeesForNotification"), s.minAttendeesForNotification},
        {QStringLiteral("snoozeMinutes"), s.snoozeMinutes},
        {QStringLiteral("autoDismissAfterStartMinutes"), s.autoDismissAfterStartMinutes},
        {QStringLiteral("autoJoinAtStart"), s.autoJoinAtStart},
        {QStringLiteral("stackAfterSeconds"), s.stackAfterSeconds},
        {QStringLiteral("stackTipDismissed"), s.stackTipDismissed},
    };
}

QJsonObject toJson(const MenuBarSettings& s)
{
    return {
        {QStringLiteral("titleStyle"), rawValue(s.titleStyle)},
        {QStringLiteral("titleMaxLength"), s.titleMaxLength},
        {QStringLiteral("timeStyle"), rawValue(s.timeStyle)},
        {QStringLiteral("showJoinButton"), s.showJoinButton},
        {QStringLiteral("iconStyle"), rawValue(s.iconStyle)},
        {QStringLiteral("showsWeekdayInIcon"), s.showsWeekdayInIcon},
    };
}

QJsonObject toJson(const MeetingBookmark& b)
{
    return {
        {QStringLiteral("id"), b.id},
        {QStringLiteral("name"), b.name},
        {QStringLiteral("url"), b.url},
    };
}

// ---------------------------------------------------------------------------------------------
// Reading

GeneralSettings readGeneral(const std::optional<StrictJsonReader>& r)
{
    GeneralSettings s;
    // Set before the early return, so the system's time zone is the default both when the whole
    // section is missing and when just this member is. A stored identifier replaces it further
    // down.
    s.manualTimeZoneIdentifier = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (!r)
        return s;
    r->read(QStringLiteral("launchAtLogin"), s.launchAtLogin);
    r->read(QStringLiteral("use24HourClock"), s.use24HourClock);
    r->read(QStringLiteral("showCountdownInMenuBar"), s.showCountdownInMenuBar);
    r->read(QStringLiteral("rowDensity"), s.rowDensity);
    // A bad order is not worth losing the user's settings over.
    const QJsonValue order = r->present(QStringLiteral("meetingListOrder"));
    // This member is taken as a plain value instead of through read, so it cannot fail the
    // decoding. An unknown text gives upcomingFirst; a missing member or one of another kind
    // leaves the struct's own default.
    if (order.isString())
        s.meetingListOrder = fromRawValue<MeetingListOrder>(order.toString()).value_or(MeetingListOrder::upcomingFirst);
    r->read(QStringLiteral("daysAhead"), s.daysAhead);
    r->read(QStringLiteral("daysBack"), s.daysBack);
    r->read(QStringLiteral("timeZoneMode"), s.timeZoneMode);
    r->read(QStringLiteral("manualTimeZoneIdentifier"), s.manualTimeZoneIdentifier);
    // Out-of-range day counts are pulled to the nearest limit instead of failing the reading: a
    // value below the minimum becomes the minimum, one above the maximum becomes the maximum. It
    // has to follow the reads, since they overwrite the fields.
    s.daysAhead = std::min(std::max(s.daysAhead, GeneralSettings::daysAheadMin), GeneralSettings::daysAheadMax);
    s.daysBack = std::min(std::max(s.daysBack, GeneralSettings::daysBackMin), GeneralSettings::daysBackMax);
    return s;
}

std::optional<CalendarLink> readLink(const StrictJsonReader& r)
{
    CalendarLink link;
    const QString id = r.requiredText(QStringLiteral("id"));
    link.name = r.requiredText(QStringLiteral("name"));
    // The state belongs to the whole decoding, not to this link, so an earlier failure elsewhere
    // also ends the work here. Nothing is lost by that, as decode then discards the record anyway.
    // Stopping before the UUID is parsed also avoids a second complaint about an id that could not
    // be read.
    if (r.state().failed())
        return std::nullopt;
    if (auto uuid = Uuid::parse(id)) {
        link.id = *uuid;
    } else {
        // The text was present but is no UUID, so the failure has to be raised by hand;
        // requiredText just covers reading it as text.
        r.fail(QStringLiteral("id"), QStringLiteral("expected a UUID"));
        return std::nullopt;
    }
    // The optional is filled only when the member exists. Reading without this test would turn a
    // missing address into an empty one, and the link would no longer compare or encode as before.
    if (r.has(QStringLiteral("ownerEmail"))) {
        QString email;
        r.read(QStringLiteral("ownerEmail"), email);
        link.ownerEmail = email;
    }
    return link;
}

CalendarSettings readCalendars(const std::optional<StrictJsonReader>& r)
{
    CalendarSettings s;
    if (!r)
        return s;
    r->read(QStringLiteral("selectedCalendarIDs"), s.selectedCalendarIDs);
    if (auto links = r->objects(QStringLiteral("calendarLinks"))) {
        for (const StrictJsonReader& linkReader : *links) {
            // A bad link is not quietly skipped: readLink returns nothing, but the failure stays
            // in the shared state and decode rejects the whole record.
            if (auto link = readLink(linkReader))
                s.calendarLinks.append(*link);
        }
    }
    r->read(QStringLiteral("mergeDuplicateEvents"), s.mergeDuplicateEvents);
    r->read(QStringLiteral("calendarColorOverrides"), s.calendarColorOverrides);
    r->read(QStringLiteral("disabledCalendarLinkIDs"), s.disabledCalendarLinkIDs);
    r->read(QStringLiteral("includeTentativeEvents"), s.includeTentativeEvents);
    r->read(QStringLiteral("includeEventsWithoutLinks"), s.includeEventsWithoutLinks);
    r->read(QStringLiteral("includeAllDayEvents"), s.includeAllDayEvents);
    r->read(QStringLiteral("includeDeclinedEvents"), s.includeDeclinedEvents);
    r->read(QStringLiteral("includePendingEvents"), s.includePendingEvents);
    r->read(QStringLiteral("ignoredTitlePatterns"), s.ignoredTitlePatterns);
    return s;
}

MeetingAppSettings readMeetingApps(const std::optional<StrictJsonReader>& r)
{
    MeetingAppSettings s;
    if (!r)
        return s;
    r->read(QStringLiteral("defaultBehavior"), s.defaultBehavior);
    r->read(QStringLiteral("behaviorByPlatformID"), s.behaviorByPlatformID);
    r->read(QStringLiteral("userConfiguredPlatformIDs"), s.userConfiguredPlatformIDs);
    r->read(QStringLiteral("customCreateMeetingURL"), s.customCreateMeetingURL);

    // The service of the create-meeting hot key; an older version kept it under
    // "createMeetingServiceID", where "meet" was the built-in default rather than a choice.
    const QString automatic = QString::fromUtf16(MeetingAppSettings::automaticCreateMeetingService);
    const QString current = QStringLiteral("shortcutCreateMeetingServiceID");
    const QString older = QStringLiteral("createMeetingServiceID");
    QString service;
    // The current member wins whenever it is present, even if its text is unknown. Here "meet"
    // counts as a real choice: "meet" and "zoom" are kept, while an unlisted text becomes
    // automatic without a look at the older member's value.
    if (r->has(current)) {
        r->read(current, service);
        s.shortcutCreateMeetingServiceID = createMeetingServices.contains(service) ? service : automatic;
        // Not used, but still a member of the form: a wrong kind fails the reading as anywhere else.
        QString unused;
        r->read(older, unused);
    } else if (r->has(older)) {
        r->read(older, service);
        // Under the older member "teams" is carried over, but "meet" becomes automatic. Since
        // encode writes the current member, this conversion no longer applies once the settings
        // have been saved again.
        const bool kept = service != QStringLiteral("meet") && createMeetingServices.contains(service);
        s.shortcutCreateMeetingServiceID = kept ? service : automatic;
    } else {
        s.shortcutCreateMeetingServiceID = automatic;
    }
    return s;
}

ShortcutSettings readShortcuts(const std::optional<StrictJsonReader>& r)
{
    ShortcutSettings s;
    if (!r)
        return s;
    // A stored empty text means the user removed the shortcut; only a missing one is defaulted.
    r->read(QStringLiteral("togglePopover"), s.togglePopover);
    r->read(QStringLiteral("joinNextMeeting"), s.joinNextMeeting);
    r->read(QStringLiteral("createMeeting"), s.createMeeting);
    r->read(QStringLiteral("openClipboardLink"), s.openClipboardLink);
    return s;
}

NotificationSettings readNotifications(const std::optional<StrictJsonReader>& r)
{
    NotificationSettings s;
    if (!r)
        return s;
    r->read(QStringLiteral("enabled"), s.enabled);
    r->read(QStringLiteral("leadTimeMinutes"), s.leadTimeMinutes);
    r->read(QStringLiteral("redactTitles"), s.redactTitles);
    r->read(QStringLiteral("useInAppNotifications"), s.useInAppNotifications);
    r->read(QStringLiteral("minAttendeesForNotification"), s.minAttendeesForNotification);
    r->read(QStringLiteral("snoozeMinutes"), s.snoozeMinutes);
    r->read(QStringLiteral("autoDismissAfterStartMinutes"), s.autoDismissAfterStartMinutes);
    r->read(QStringLiteral("autoJoinAtStart"), s.autoJoinAtStart);
    r->read(QStringLiteral("stackAfterSeconds"), s.stackAfterSeconds);
    r->read(QStringLiteral("stackTipDismissed"), s.stackTipDismissed);
    // A negative delay becomes 0, so -5 is read as 0. The explicit qint64 lets the literal 0 share
    // a type with the field, which std::max requires.
    s.stackAfterSeconds = std::max<qint64>(s.stackAfterSeconds, 0);
    return s;
}

MenuBarSettings readMenuBar(const std::optional<StrictJsonReader>& r)
{
    // Without a section the struct's own defaults are returned unchanged, so settings saved
    // without a menu bar section still decode.
    MenuBarSettings s;
    if (!r)
        return s;
    r->read(QStringLiteral("titleStyle"), s.titleStyle);
    r->read(QStringLiteral("titleMaxLength"), s.titleMaxLength);
    r->read(QStringLiteral("timeStyle"), s.timeStyle);
    r->read(QStringLiteral("showJoinButton"), s.showJoinButton);
    r->read(QStringLiteral("iconStyle"), s.iconStyle);
    r->read(QStringLiteral("showsWeekdayInIcon"), s.showsWeekdayInIcon);
    return s;
}

// Takes the root reader rather than an optional section, because the bookmarks are an array
// directly under the root. A missing array gives an empty list.
QList<MeetingBookmark> readBookmarks(const StrictJsonReader& r)
{
    QList<MeetingBookmark> bookmarks;
    if (auto elements = r.objects(QStringLiteral("bookmarks"))) {
        for (const StrictJsonReader& element : *elements) {
            MeetingBookmark bookmark;
            bookmark.id = element.requiredText(QStringLiteral("id"));
            bookmark.name = element.requiredText(QStringLiteral("name"));
            bookmark.url = element.requiredText(QStringLiteral("url"));
            // Appended even if a required text was missing; the half-filled bookmark goes no
            // further, since decode drops the whole record once the state has failed. Order and
            // repeated ids are kept as stored.
            bookmarks.append(bookmark);
        }
    }
    return bookmarks;
}

} // namespace

QByteArray encode(const VantorySettings& settings)
{
    // Built beforehand because bookmarks are a bare list in the record, with no settings struct
    // and so no toJson overload of their own.
    QJsonArray bookmarks;
    for (const MeetingBookmark& bookmark : settings.bookmarks)
        bookmarks.append(toJson(bookmark));
    // QJsonObject keeps its members sorted by name, so the order of these entries has no effect on
    // the bytes. Together with the sorted sets, equal settings therefore encode to equal bytes.
    const QJsonObject object{
        {QStringLiteral("general"), toJson(settings.general)},
        {QStringLiteral("calendars"), toJson(settings.calendars)},
        {QStringLiteral("meetingApps"), toJson(settings.meetingApps)},
        {QStringLiteral("shortcuts"), toJson(settings.shortcuts)},
        {QStringLiteral("notifications"), toJson(settings.notifications)},
        {QStringLiteral("menuBar"), toJson(settings.menuBar)},
        {QStringLiteral("bookmarks"), bookmarks},
        {QStringLiteral("dismissedMeetingIDs"), sortedArray(settings.dismissedMeetingIDs)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

DecodeResult decode(const QByteArray& bytes)
{
    QString parseError;
    const std::optional<QJsonObject> object = StrictJson::rootObject(bytes, &parseError);
    // The two tests keep apart bytes that do not parse and bytes that parse to something else,
    // such as the array [1]. The parse error is tested first because there is no object in either
    // case.
    if (!parseError.isEmpty())
        return {std::nullopt, QStringLiteral("not JSON: ") + parseError};
    if (!object)
        return {std::nullopt, QStringLiteral("not a JSON object")};

    // Declared before the root reader, which is handed this state, so it outlives the reader and
    // can still be asked for the outcome after the last section.
    StrictJsonReader::State state(bytes);
    const StrictJsonReader root(*object, QString(), state);
    VantorySettings settings;
    // Sections are read one after another with no check in between; a failure in one does not stop
    // the calls that follow, and the single test below catches it.
    settings.general = readGeneral(root.object(QStringLiteral("general")));
    settings.calendars = readCalendars(root.object(QStringLiteral("calendars")));
    settings.meetingApps = readMeetingApps(root.object(QStringLiteral("meetingApps")));
    settings.shortcuts = readShortcuts(root.object(QStringLiteral("shortcuts")));
    settings.notifications = readNotifications(root.object(QStringLiteral("notifications")));
    settings.menuBar = readMenuBar(root.object(QStringLiteral("menuBar")));
    settings.bookmarks = readBookmarks(root);
    root.read(QStringLiteral("dismissedMeetingIDs"), settings.dismissedMeetingIDs);

    // A partly read record is never returned: handing it out would let defaults stand in for the
    // user's values, and the next save would write them over the stored ones.
    if (state.failed())
        return {std::nullopt, state.error};
    // Success pairs the record with an empty error text, the reverse of the failure returns above.
    return {settings, QString()};
}

} // namespace vantory::SettingsJson
