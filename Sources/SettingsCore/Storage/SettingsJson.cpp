#include "SettingsCore/Storage/SettingsJson.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <type_traits>

namespace vantory::SettingsJson {

namespace {

// The raw texts of the services the create-meeting hot key can name (CreateMeetingService lives
// in a library above this one); any other text means "automatic".
const QStringList createMeetingServices{
    QStringLiteral("meet"), QStringLiteral("zoom"), QStringLiteral("teams"), QStringLiteral("custom")};

// ---------------------------------------------------------------------------------------------
// Writing

QJsonArray sortedArray(const QSet<QString>& set)
{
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
    if (link.ownerEmail)
        object.insert(QStringLiteral("ownerEmail"), *link.ownerEmail);
    return object;
}

QJsonObject toJson(const CalendarSettings& s)
{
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

// The plain-digit integers of the raw text, scanned only when a large integer has to be checked.
class IntegerLiterals {
public:
    explicit IntegerLiterals(const QByteArray& text) : text_(text) {}

    bool contains(qint64 value)
    {
        if (!scanned_)
            scan();
        return literals_.contains(QByteArray::number(value));
    }

private:
    void scan()
    {
        scanned_ = true;
        const qsizetype size = text_.size();
        qsizetype i = 0;
        while (i < size) {
            const char c = text_[i];
            if (c == '"') {
                for (++i; i < size && text_[i] != '"'; ++i) {
                    if (text_[i] == '\\')
                        ++i;
                }
                ++i;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                const qsizetype begin = i;
                bool plain = true;
                for (++i; i < size && QByteArrayView("0123456789+-.eE").contains(text_[i]); ++i) {
                    if (text_[i] < '0' || text_[i] > '9')
                        plain = false;
                }
                if (plain)
                    literals_.insert(text_.sliced(begin, i - begin));
            } else {
                ++i;
            }
        }
    }

    const QByteArray& text_;
    bool scanned_ = false;
    QSet<QByteArray> literals_;
};

struct ReadState {
    IntegerLiterals integers;
    QString error;

    bool failed() const { return !error.isEmpty(); }
    void fail(const QString& path, const QString& problem)
    {
        if (error.isEmpty())
            error = path + QStringLiteral(": ") + problem;
    }
};

// Reads the members of one JSON object into fields that already hold their defaults: a missing
// or null member leaves the field as it is, a member of the wrong kind fails the whole reading.
class ObjectReader {
public:
    ObjectReader(QJsonObject object, QString path, ReadState& state)
        : object_(std::move(object)), path_(std::move(path)), state_(&state)
    {
    }

    // The member's value, or Undefined when it is missing or null.
    QJsonValue present(const QString& name) const
    {
        const QJsonValue value = object_.value(name);
        return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    }
    bool has(const QString& name) const { return !present(name).isUndefined(); }
    QString path(const QString& name) const { return path_.isEmpty() ? name : path_ + u'.' + name; }
    ReadState& state() const { return *state_; }

    void read(const QString& name, bool& field) const
    {
        const QJsonValue value = present(name);
        if (value.isUndefined())
            return;
        if (!value.isBool())
            return fail(name, QStringLiteral("expected true or false"));
        field = value.toBool();
    }

    void read(const QString& name, qint64& field) const
    {
        const QJsonValue value = present(name);
        if (value.isUndefined())
            return;
        if (auto integer = readInteger(value))
            field = *integer;
        else
            fail(name, QStringLiteral("expected an integer within 64 bits"));
    }

    void read(const QString& name, QString& field) const
    {
        const QJsonValue value = present(name);
        if (value.isUndefined())
            return;
        if (!value.isString())
            return fail(name, QStringLiteral("expected a text"));
        field = value.toString();
    }

    void read(const QString& name, QStringList& field) const
    {
        if (auto read = texts(name))
            field = *read;
    }

    // A set of texts: order and repeats carry no meaning.
    void read(const QString& name, QSet<QString>& field) const
    {
        if (auto read = texts(name))
            field = QSet<QString>(read->cbegin(), read->cend());
    }

    void read(const QString& name, QMap<QString, QString>& field) const
    {
        readMap(name, field, [](const QJsonValue& value) -> std::optional<QString> {
            if (!value.isString())
                return std::nullopt;
            return value.toString();
        });
    }

    template <typename E>
        requires std::is_enum_v<E>
    void read(const QString& name, QMap<QString, E>& field) const
    {
        readMap(name, field, [](const QJsonValue& value) { return enumeration<E>(value); });
    }

    template <typename E>
        requires std::is_enum_v<E>
    void read(const QString& name, E& field) const
    {
        const QJsonValue value = present(name);
        if (value.isUndefined())
            return;
        if (auto parsed = enumeration<E>(value))
            field = *parsed;
        else
            fail(name, QStringLiteral("unknown value"));
    }

    // A nested object, or nothing when it is missing or null (or not an object, which fails).
    std::optional<ObjectReader> object(const QString& name) const
    {
        const QJsonValue value = present(name);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isObject()) {
            fail(name, QStringLiteral("expected an object"));
            return std::nullopt;
        }
        return ObjectReader(value.toObject(), path(name), *state_);
    }

    // The elements of an array of objects, or nothing when it is missing, null or faulty.
    std::optional<QList<ObjectReader>> objects(const QString& name) const
    {
        const QJsonValue value = present(name);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isArray()) {
            fail(name, QStringLiteral("expected an array of objects"));
            return std::nullopt;
        }
        QList<ObjectReader> readers;
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString elementPath = path(name) + QStringLiteral("[%1]").arg(i);
            if (!array[i].isObject()) {
                state_->fail(elementPath, QStringLiteral("expected an object"));
                return std::nullopt;
            }
            readers.append(ObjectReader(array[i].toObject(), elementPath, *state_));
        }
        return readers;
    }

    // A member that must be present and a text.
    QString requiredText(const QString& name) const
    {
        const QJsonValue value = present(name);
        if (value.isUndefined())
            fail(name, QStringLiteral("missing"));
        else if (!value.isString())
            fail(name, QStringLiteral("expected a text"));
        return value.toString();
    }

    void fail(const QString& name, const QString& problem) const { state_->fail(path(name), problem); }

private:
    // An array of texts, or nothing when it is missing, null or faulty.
    std::optional<QStringList> texts(const QString& name) const
    {
        const QJsonValue value = present(name);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isArray()) {
            fail(name, QStringLiteral("expected an array of texts"));
            return std::nullopt;
        }
        QStringList texts;
        for (const QJsonValue& element : value.toArray()) {
            if (!element.isString()) {
                fail(name, QStringLiteral("expected an array of texts"));
                return std::nullopt;
            }
            texts.append(element.toString());
        }
        return texts;
    }

    template <typename E>
    static std::optional<E> enumeration(const QJsonValue& value)
    {
        if (!value.isString())
            return std::nullopt;
        return fromRawValue<E>(value.toString());
    }

    template <typename T, typename Convert>
    void readMap(const QString& name, QMap<QString, T>& field, Convert convert) const
    {
        const QJsonValue value = present(name);
        if (value.isUndefined())
            return;
        if (!value.isObject())
            return fail(name, QStringLiteral("expected an object"));
        const QJsonObject object = value.toObject();
        QMap<QString, T> map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            std::optional<T> converted = convert(it.value());
            if (!converted)
                return state_->fail(path(name) + u'.' + it.key(), QStringLiteral("unexpected value"));
            map.insert(it.key(), *converted);
        }
        field = map;
    }

    std::optional<qint64> readInteger(const QJsonValue& value) const
    {
        if (!value.isDouble())
            return std::nullopt;
        // The parser keeps a number as an integer when its value is integral and within 64 bits,
        // going through a double for anything but plain digits.
        const QCborValue number = QCborValue::fromJsonValue(value);
        if (!number.isInteger())
            return std::nullopt;
        const qint64 integer = number.toInteger();
        constexpr qint64 exactInDouble = qint64(1) << 53;
        if ((integer >= exactInDouble || integer <= -exactInDouble) && !state_->integers.contains(integer))
            return std::nullopt;
        return integer;
    }

    QJsonObject object_;
    QString path_;
    ReadState* state_;
};

GeneralSettings readGeneral(const std::optional<ObjectReader>& r)
{
    GeneralSettings s;
    s.manualTimeZoneIdentifier = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (!r)
        return s;
    r->read(QStringLiteral("launchAtLogin"), s.launchAtLogin);
    r->read(QStringLiteral("use24HourClock"), s.use24HourClock);
    r->read(QStringLiteral("showCountdownInMenuBar"), s.showCountdownInMenuBar);
    r->read(QStringLiteral("rowDensity"), s.rowDensity);
    // A bad order is not worth losing the user's settings over.
    const QJsonValue order = r->present(QStringLiteral("meetingListOrder"));
    if (order.isString())
        s.meetingListOrder = fromRawValue<MeetingListOrder>(order.toString()).value_or(MeetingListOrder::upcomingFirst);
    r->read(QStringLiteral("daysAhead"), s.daysAhead);
    r->read(QStringLiteral("daysBack"), s.daysBack);
    r->read(QStringLiteral("timeZoneMode"), s.timeZoneMode);
    r->read(QStringLiteral("manualTimeZoneIdentifier"), s.manualTimeZoneIdentifier);
    s.daysAhead = std::min(std::max(s.daysAhead, GeneralSettings::daysAheadMin), GeneralSettings::daysAheadMax);
    s.daysBack = std::min(std::max(s.daysBack, GeneralSettings::daysBackMin), GeneralSettings::daysBackMax);
    return s;
}

std::optional<CalendarLink> readLink(const ObjectReader& r)
{
    CalendarLink link;
    const QString id = r.requiredText(QStringLiteral("id"));
    link.name = r.requiredText(QStringLiteral("name"));
    if (r.state().failed())
        return std::nullopt;
    if (auto uuid = Uuid::parse(id)) {
        link.id = *uuid;
    } else {
        r.fail(QStringLiteral("id"), QStringLiteral("expected a UUID"));
        return std::nullopt;
    }
    if (r.has(QStringLiteral("ownerEmail"))) {
        QString email;
        r.read(QStringLiteral("ownerEmail"), email);
        link.ownerEmail = email;
    }
    return link;
}

CalendarSettings readCalendars(const std::optional<ObjectReader>& r)
{
    CalendarSettings s;
    if (!r)
        return s;
    r->read(QStringLiteral("selectedCalendarIDs"), s.selectedCalendarIDs);
    if (auto links = r->objects(QStringLiteral("calendarLinks"))) {
        for (const ObjectReader& linkReader : *links) {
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

MeetingAppSettings readMeetingApps(const std::optional<ObjectReader>& r)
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
    if (r->has(current)) {
        r->read(current, service);
        s.shortcutCreateMeetingServiceID = createMeetingServices.contains(service) ? service : automatic;
    } else if (r->has(older)) {
        r->read(older, service);
        const bool kept = service != QStringLiteral("meet") && createMeetingServices.contains(service);
        s.shortcutCreateMeetingServiceID = kept ? service : automatic;
    } else {
        s.shortcutCreateMeetingServiceID = automatic;
    }
    return s;
}

ShortcutSettings readShortcuts(const std::optional<ObjectReader>& r)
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

NotificationSettings readNotifications(const std::optional<ObjectReader>& r)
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
    s.stackAfterSeconds = std::max<qint64>(s.stackAfterSeconds, 0);
    return s;
}

MenuBarSettings readMenuBar(const std::optional<ObjectReader>& r)
{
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

QList<MeetingBookmark> readBookmarks(const ObjectReader& r)
{
    QList<MeetingBookmark> bookmarks;
    if (auto elements = r.objects(QStringLiteral("bookmarks"))) {
        for (const ObjectReader& element : *elements) {
            MeetingBookmark bookmark;
            bookmark.id = element.requiredText(QStringLiteral("id"));
            bookmark.name = element.requiredText(QStringLiteral("name"));
            bookmark.url = element.requiredText(QStringLiteral("url"));
            bookmarks.append(bookmark);
        }
    }
    return bookmarks;
}

} // namespace

QByteArray encode(const VantorySettings& settings)
{
    QJsonArray bookmarks;
    for (const MeetingBookmark& bookmark : settings.bookmarks)
        bookmarks.append(toJson(bookmark));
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
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("not JSON: ") + parseError.errorString()};
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("not a JSON object")};

    ReadState state{IntegerLiterals(bytes), {}};
    const ObjectReader root(document.object(), QString(), state);
    VantorySettings settings;
    settings.general = readGeneral(root.object(QStringLiteral("general")));
    settings.calendars = readCalendars(root.object(QStringLiteral("calendars")));
    settings.meetingApps = readMeetingApps(root.object(QStringLiteral("meetingApps")));
    settings.shortcuts = readShortcuts(root.object(QStringLiteral("shortcuts")));
    settings.notifications = readNotifications(root.object(QStringLiteral("notifications")));
    settings.menuBar = readMenuBar(root.object(QStringLiteral("menuBar")));
    settings.bookmarks = readBookmarks(root);
    root.read(QStringLiteral("dismissedMeetingIDs"), settings.dismissedMeetingIDs);

    if (state.failed())
        return {std::nullopt, state.error};
    return {settings, QString()};
}

} // namespace vantory::SettingsJson
