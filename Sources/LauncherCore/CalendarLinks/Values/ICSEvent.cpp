/*
 * Turns VEVENT components into bounded event records. The template readEvent does the reading for
 * a parsed component, wrapped in ComponentProperties, as well as for an indexed one, so from and
 * appendFrom follow the same rules. It sets the UID first, because the warnings about cut values
 * are keyed by it, and applies the size caps while it reads. Once a whole calendar is read,
 * numberSharedMasters tells apart the masters that share a UID. The remaining methods work out an
 * event's end and parse or shorten single values.
 */
#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Values/ICSEmailAddress.h"
#include "SharedCore/Graphemes.h"
#include "SharedCore/WhiteSpace.h"

#include <QCryptographicHash>
#include <QHash>
#include <QStringTokenizer>

#include <algorithm>
#include <vector>

namespace vantory {

using namespace Qt::StringLiterals;

namespace {

// Writes a warning about one event the first time this process sees the pair of key and UID.
void warnOnce(QStringView key, const QString& uid, const QString& rest)
{
    ICSLogOnce::logOnce(uid, key, [&] { return ICSLogOnce::uidWarning(uid, rest); });
}

// Nearly every text has nothing to trim: it is then handed back shared instead of copied. Every
// white-space character lies in the BMP, so a surrogate unit at either end is not one.
QString trimmedWhitespace(const QString& text)
{
    // The empty text is tested first because front() and back() need at least one unit.
    if (text.isEmpty()
        || (!WhiteSpace::isWhitespace(text.front().unicode()) && !WhiteSpace::isWhitespace(text.back().unicode())))
        return text;
    return WhiteSpace::trimmedWhitespace(text);
}

std::optional<QString> trimmedUpper(const ICSProperty* property)
{
    if (!property)
        return std::nullopt;
    return trimmedWhitespace(property->value).toUpper();
}

// ICSEvent::capped, sharing a text short enough that no UTF-16 unit count can exceed the cap.
QString cappedShared(const QString& text, qsizetype maxBytes)
{
    // A UTF-16 unit takes at most three UTF-8 bytes: with a cap of 4096, a text of up to 1365
    // units is sure to fit, and only longer ones are measured by capped.
    if (text.size() <= maxBytes / 3)
        return text;
    return ICSEvent::capped(text, maxBytes);
}

std::optional<QString> cappedText(const ICSProperty* property, qsizetype maxBytes)
{
    if (!property)
        return std::nullopt;
    return cappedShared(property->textValue(), maxBytes);
}

std::optional<ICSDateTime> dateTime(const ICSProperty* property, ICSTimeZoneLookup& zones)
{
    if (!property)
        return std::nullopt;
    return ICSDateTime::parse(*property, zones);
}

// Whether the UTF-8 form of `text` is longer than `maxBytes`, converting only when the length in
// UTF-16 units cannot tell (a unit takes one to three bytes).
bool utf8LongerThan(QStringView text, qsizetype maxBytes)
{
    // With a cap of 2048 bytes, up to 682 units surely fit and more than 2048 surely do not; only
    // the lengths between are converted.
    if (text.size() * 3 <= maxBytes)
        return false;
    if (text.size() > maxBytes)
        return true;
    return text.toUtf8().size() > maxBytes;
}

std::optional<Url> link(const ICSProperty& property)
{
    // Trimmed before it is measured, so padding does not count against the cap. An over-long link
    // is dropped, not cut, since a shortened address would lead somewhere else.
    const QString value = WhiteSpace::trimmedWhitespace(property.value);
    if (utf8LongerThan(value, ICSEvent::maxLinkBytes))
        return std::nullopt;
    return Url::parse(value);
}

// One item of a date list: its start and, for an item written as a period, the end when that could
// be read.
struct DatedValue {
    ICSDateTime start;
    std::optional<ICSPeriodEnd> end;
};

// Splits an item at its first "/" that follows a non-empty part: leading slashes are dropped,
// a later one stays in the second part, and empty parts are left out.
std::pair<QStringView, QStringView> periodParts(QStringView item)
{
    // For example "/A/B/C" gives A and B/C, "A/" gives A and an empty part, and "///" gives two
    // empty parts.
    qsizetype begin = 0;
    while (begin < item.size() && item[begin] == u'/')
        ++begin;
    const QStringView rest = item.sliced(begin);
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return {rest, {}};
    return {rest.first(slash), rest.sliced(slash + 1)};
}

// The comma items of one RDATE or EXDATE property, read with its parameters; an item whose start
// does not read is dropped, an end that does not read is left off.
void parseItems(const QList<QStringView>& items, const ICSProperty& property, ICSTimeZoneLookup& zones,
                QList<DatedValue>& values)
{
    // One scratch property serves all items: it carries the parameters, so each start and end is
    // read with the same ones, and only its value changes from item to item.
    ICSProperty reading{property.name, property.parameters, {}};
    // The halves of a period are handed over one at a time, each as a plain date-time, so a VALUE
    // of PERIOD would no longer describe them. Other VALUE types stay in place.
    if (reading.parameters.value(QStringLiteral("VALUE")).toUpper() == u"PERIOD")
        reading.parameters.remove(QStringLiteral("VALUE"));
    for (const QStringView item : items) {
        const auto [first, second] = periodParts(item);
        reading.value = first.toString();
        const std::optional<ICSDateTime> start = ICSDateTime::parse(reading, zones);
        if (!start)
            continue;
        DatedValue value{*start, std::nullopt};
        if (!second.isEmpty()) {
            const QString endText = WhiteSpace::trimmedWhitespace(second);
            // The duration is tried first. It must have a P after its optional sign, so an end
            // such as 20240101T100000 cannot be taken for one and goes to the date reading; a
            // negative duration such as -PT1H is sent there too.
            if (const auto duration = ICSEvent::parseNominalDuration(endText);
                duration && duration->approximateSeconds() >= 0) {
                value.end = *duration;
            } else {
                reading.value = endText;
                if (const std::optional<ICSDateTime> end = ICSDateTime::parse(reading, zones))
                    value.end = *end;
            }
        }
        values.append(std::move(value));
    }
}

// The items read from the properties of one name, and whether the item budget left some out, which
// the caller needs for its warning.
struct PeriodList {
    QList<DatedValue> values;
    bool wasCut = false;
};

// The properties of a VEVENT component by name.
class ComponentProperties {
public:
    explicit ComponentProperties(const ICSComponent& vevent) : vevent_(vevent) { }

    // This method, count and forEach are what the reader templates below call, so the indexed form
    // of a VEVENT must offer the same three. Names are compared exactly, with case.
    const ICSProperty* first(ICSPropertyName name) const { return vevent_.first(ICSPropertyNames::text(name)); }
    qsizetype count(ICSPropertyName name) const
    {
        const QStringView wanted = ICSPropertyNames::text(name);
        return std::count_if(vevent_.properties.begin(), vevent_.properties.end(),
                             [wanted](const ICSProperty& property) { return property.name == wanted; });
    }
    // The visitor returns false to end the walk early, as periodList does when its budget is
    // spent.
    template <typename Visit> void forEach(ICSPropertyName name, Visit&& visit) const
    {
        const QStringView wanted = ICSPropertyNames::text(name);
        for (const ICSProperty& property : vevent_.properties) {
            if (property.name == wanted && !visit(property))
                return;
        }
    }

private:
    // Not owned: the component must outlive this object, which from creates for the length of one
    // readEvent call.
    const ICSComponent& vevent_;
};

// All properties of one kind, at most `maxDates` items in all; items beyond the budget are not
// even split off. The budget counts items, whether they read or not.
template <typename Properties>
PeriodList periodList(const Properties& vevent, ICSPropertyName name, ICSTimeZoneLookup& zones)
{
    PeriodList list;
    qsizetype budget = ICSEvent::maxDates;
    vevent.forEach(name, [&](const ICSProperty& property) {
        // Using up the budget exactly is no cut by itself. A further property of this name makes
        // it one, even if it holds no items, and ends the walk.
        if (budget == 0) {
            list.wasCut = true;
            return false;
        }
        QList<QStringView> items;
        for (const QStringView item : QStringTokenizer(property.value, u',', Qt::SkipEmptyParts)) {
            // Tested before the append, so 1000 items pass uncut and the 1001st sets the flag.
            if (items.size() == budget) {
                list.wasCut = true;
                break;
            }
            items.append(item);
        }
        // The budget runs across properties: 600 items in the first leave 400 for the next. It
        // cannot fall below zero, because the loop above stops at the budget.
        budget -= items.size();
        parseItems(items, property, zones, list.values);
        return true;
    });
    return list;
}

// Keeps the first maxAttendees attendees and counts them all. Past the cap a line is parsed only
// while a known owner has not turned up yet, so the rest of a huge list costs little more than
// counting. An owner found there is appended as one extra entry.
template <typename Properties>
void readAttendees(const Properties& vevent, const std::optional<QString>& owner, ICSEvent& event)
{
    const auto isOwner = [&owner](const ICSAttendee& attendee) {
        // The owner is already normalised, so only the attendee's address still needs it. An
        // address that normalises to nothing would equal an absent owner, which is why both uses
        // of this test check the owner first.
        return ICSEmailAddress::normalized(attendee.email) == owner;
    };
    bool ownerKept = false;
    std::optional<ICSAttendee> lateOwner;
    // Counted first, so the list is allocated once (the owner may come after the cap).
    if (const qsizetype lines = vevent.count(ICSPropertyName::attendee); lines > 0)
        event.attendees.reserve(std::min(lines, ICSEvent::maxAttendees + 1));
    vevent.forEach(ICSPropertyName::attendee, [&](const ICSProperty& property) {
        ++event.attendeeCount;
        if (event.attendees.size() < ICSEvent::maxAttendees) {
            event.attendees.append(ICSAttendee::from(property));
            ownerKept = ownerKept || (owner && isOwner(event.attendees.last()));
        } else if (owner && !ownerKept && !lateOwner) {
            if (ICSAttendee attendee = ICSAttendee::from(property); isOwner(attendee))
                lateOwner = std::move(attendee);
        }
        return true;
    });
    // A late owner can only be found past the cap, so returning here loses nothing.
    if (event.attendeeCount <= ICSEvent::maxAttendees)
        return;
    if (lateOwner)
        event.attendees.append(*lateOwner);
    warnOnce(u"attendees", event.uid,
             u": more than "_s + QString::number(ICSEvent::maxAttendees) + u" attendees; ignoring the rest"_s);
}

// The order of the names decides, not the order in the feed. A link that does not read or that
// isJoinLink refuses does not end the search: the next name gets its turn.
template <typename Properties>
std::optional<Url> conferenceLink(const Properties& vevent, const ICSEvent::LinkTest& isJoinLink)
{
    for (const ICSPropertyName name :
         {ICSPropertyName::googleConference, ICSPropertyName::teamsMeetingURL, ICSPropertyName::onlineMeetingURL}) {
        const ICSProperty* property = vevent.first(name);
        if (!property)
            continue;
        const std::optional<Url> url = link(*property);
        // isJoinLink must hold a callable, since an empty std::function cannot be called.
        if (url && isJoinLink(*url))
            return url;
    }
    return std::nullopt;
}

// Fills the event in place. When it returns false the record may be half filled and must be thrown
// away, as both callers do.
template <typename Properties>
bool readEvent(ICSEvent& event, const Properties& vevent, ICSTimeZoneLookup& zones, const std::optional<QString>& owner,
               const ICSEvent::LinkTest& isJoinLink)
{
    using Name = ICSPropertyName;
    const ICSProperty* uidProperty = vevent.first(Name::uid);
    if (!uidProperty)
        return false;
    const QString uid = trimmedWhitespace(uidProperty->textValue());
    // boundedUID checks the length as well, but it makes a new string even of a short UID; testing
    // here first lets the usual UID share the trimmed text.
    event.uid = utf8LongerThan(uid, ICSEvent::maxUIDBytes) ? ICSEvent::boundedUID(uid) : uid;
    // A UID of spaces only is empty after the trim and counts as missing.
    if (event.uid.isEmpty())
        return false;

    // The recurrence ID and the status have to be read before the start: the branch for a
    // cancelled override below asks for both.
    const ICSProperty* recurrenceIDProperty = vevent.first(Name::recurrenceID);
    event.recurrenceID = dateTime(recurrenceIDProperty, zones);
    event.status = trimmedUpper(vevent.first(Name::status));
    if (const std::optional<ICSDateTime> start = dateTime(vevent.first(Name::dtstart), zones)) {
        event.start = *start;
    } else if (event.recurrenceID && event.isCancelled()) {
        // A cancelled override still has to remove its instance from the series.
        event.start = *event.recurrenceID;
    } else {
        return false;
    }

    event.summary = cappedText(vevent.first(Name::summary), ICSEvent::maxSummaryBytes).value_or(QString());
    event.end = dateTime(vevent.first(Name::dtend), zones);
    // Stored even when there is a DTEND as well; endDate then gives the DTEND precedence.
    if (const ICSProperty* duration = vevent.first(Name::duration))
        event.nominalDuration = ICSEvent::parseNominalDuration(duration->value);

    if (const ICSProperty* rrule = vevent.first(Name::rrule)) {
        // Dropped as a whole, because a rule cut in the middle could still parse and mean
        // something else: COUNT=100 cut by one character becomes COUNT=10. The event itself is
        // kept.
        if (utf8LongerThan(rrule->value, ICSEvent::maxRRuleBytes))
            warnOnce(u"rrule", event.uid,
                     u": RRULE longer than "_s + QString::number(ICSEvent::maxRRuleBytes) + u" bytes; ignoring it"_s);
        else
            event.rrule = rrule->value;
    }

    PeriodList rdates = periodList(vevent, Name::rdate, zones);
    for (DatedValue& value : rdates.values) {
        // The key is the list's size before the append, which is the position this start is about
        // to take. Appending first would attach the end to the position after it.
        if (value.end)
            event.rdatePeriodEnds.insert(int(event.rdates.size()), *value.end);
        event.rdates.append(value.start);
    }
    // Only the starts of these values are used below; an end written with one is left behind.
    const PeriodList exdates = periodList(vevent, Name::exdate, zones);
    for (const DatedValue& value : exdates.values)
        event.exdates.append(value.start);
    // Each list has a budget of its own, but they share one warning key, so an event that
    // overflows both is logged once.
    if (rdates.wasCut || exdates.wasCut)
        warnOnce(u"dates", event.uid,
                 u": more than "_s + QString::number(ICSEvent::maxDates) + u" RDATE or EXDATE values; ignoring the rest"_s);

    if (event.recurrenceID) {
        // The property pointer cannot be null here, since the recurrence ID was read from that
        // very property.
        const QString range = recurrenceIDProperty->parameters.value(QStringLiteral("RANGE"));
        event.recurrenceRangeIsThisAndFuture = WhiteSpace::trimmedWhitespace(range).toUpper() == u"THISANDFUTURE";
    }
    event.transparency = trimmedUpper(vevent.first(Name::transp));
    event.location = cappedText(vevent.first(Name::location), ICSEvent::maxLocationBytes);
    event.description = cappedText(vevent.first(Name::description), ICSEvent::maxDescriptionBytes);
    if (const ICSProperty* url = vevent.first(Name::url))
        event.url = link(*url);
    event.conferenceURL = conferenceLink(vevent, isJoinLink);
    if (const ICSProperty* organizer = vevent.first(Name::organizer))
        event.organizer = ICSAttendee::from(*organizer);
    readAttendees(vevent, owner, event);
    return true;
}

} // namespace

std::optional<double> ICSEvent::duration() const
{
    if (!nominalDuration)
        return std::nullopt;
    return nominalDuration->approximateSeconds();
}

std::optional<ICSEvent> ICSEvent::from(const ICSComponent& vevent, ICSTimeZoneLookup& zones,
                                       const std::optional<QString>& owner, const LinkTest& isJoinLink)
{
    ICSEvent event;
    if (!readEvent(event, ComponentProperties(vevent), zones, owner, isJoinLink))
        return std::nullopt;
    return event;
}

// The owner is compared as given, so it must already be normalised, for instance by ownerAddress.
// Shared masters are not numbered here: their ordinals stay 0 until numberSharedMasters runs over
// the list.
bool ICSEvent::appendFrom(QList<ICSEvent>& events, const ICSEventLines& vevent, ICSTimeZoneLookup& zones,
                          const std::optional<QString>& owner, const LinkTest& isJoinLink)
{
    // Read in place: records are large, and moving them costs more than reading most of them.
    if (readEvent(events.emplaceBack(), vevent, zones, owner, isJoinLink))
        return true;
    // The half-filled record is the last one, so removing it leaves the list with the events it
    // had before the call.
    events.removeLast();
    return false;
}

QList<ICSEvent> ICSEvent::events(const ICSComponent& calendar, ICSTimeZoneLookup& zones,
                                 const std::optional<QString>& owner, const LinkTest& isJoinLink)
{
    // Worked out once for the whole calendar, because from takes an address that is already
    // normalised.
    const std::optional<QString> address = ownerAddress(calendar, owner);
    QList<ICSEvent> events;
    // Records are large: growing the list step by step would move them again and again.
    events.reserve(std::count_if(calendar.children.begin(), calendar.children.end(),
                                 [](const ICSComponent& child) { return child.name == u"VEVENT"; }));
    for (const ICSComponent& child : calendar.children) {
        if (child.name != u"VEVENT")
            continue;
        if (std::optional<ICSEvent> event = from(child, zones, address, isJoinLink))
            events.append(std::move(*event));
    }
    // Which master of a UID comes first with an RRULE is known only when the list is complete, so
    // the numbering waits until here.
    numberSharedMasters(events);
    return events;
}

std::optional<QString> ICSEvent::ownerAddress(const ICSComponent& calendar, const std::optional<QString>& owner)
{
    return ICSEmailAddress::ownerAddress(owner, calendar.calendarName());
}

// Sorts small entries that point at the masters, gathers each run of two or more equal UIDs as a
// group, then writes the ordinals group by group. The events themselves stay where they are.
// Overrides and masters with a UID of their own are not touched.
void ICSEvent::numberSharedMasters(QList<ICSEvent>& events)
{
    // The masters sorted by UID (hash first, so most comparisons are of two numbers) put the
    // masters of one UID side by side: far less memory than a table of every UID on big feeds.
    struct Master {
        size_t hash;
        qsizetype position;
    };
    std::vector<Master> masters;
    masters.reserve(size_t(events.size()));
    // The seed may differ between processes, and with it the order of the sorted hashes. Nothing
    // outside depends on that order, because the groups are sorted again by position below.
    const size_t seed = QHashSeed::globalSeed();
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (!events[i].recurrenceID)
            masters.push_back({qHash(events[i].uid, seed), i});
    }
    // Different UIDs can have the same hash, so the text decides next. Equal UIDs are ordered by
    // position, which puts each run in list order, as primaryMaster and the ordinals need it.
    std::sort(masters.begin(), masters.end(), [&events](const Master& a, const Master& b) {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        if (const int order = events[a.position].uid.compare(events[b.position].uid))
            return order < 0;
        return a.position < b.position;
    });
    // Each shared UID's positions in list order, by first appearance so the warnings come out in
    // a stable order.
    QList<QList<qsizetype>> groups;
    // run and end enclose one stretch of equal UIDs. The next stretch starts at end, so each
    // master belongs to exactly one.
    for (size_t run = 0; run < masters.size();) {
        size_t end = run + 1;
        while (end < masters.size() && masters[end].hash == masters[run].hash
               && events[masters[end].position].uid == events[masters[run].position].uid)
            ++end;
        if (end - run > 1) {
            QList<qsizetype>& group = groups.emplaceBack();
            for (size_t i = run; i < end; ++i)
                group.append(masters[i].position);
        }
        run = end;
    }
    // first() is valid because a group holds at least two positions.
    std::sort(groups.begin(), groups.end(),
              [](const QList<qsizetype>& a, const QList<qsizetype>& b) { return a.first() < b.first(); });
    for (const QList<qsizetype>& group : std::as_const(groups)) {
        // A group is never empty, so there is always a primary to dereference.
        const qsizetype primary = *primaryMaster(group, events);
        // For masters at positions 2, 5 and 9 with the first RRULE at 5, the master at 5 gets 0,
        // the one at 2 gets 1 and the one at 9 gets 2.
        int ordinal = 0;
        for (const qsizetype i : group)
            events[i].masterOrdinal = i == primary ? 0 : ++ordinal;
        const QString& uid = events[group.first()].uid;
        warnOnce(u"masters", uid,
                 u": "_s + QString::number(group.size()) + u" events share it without RECURRENCE-ID; each is kept"_s);
    }
}

std::optional<qsizetype> ICSEvent::primaryMaster(const QList<qsizetype>& masters, const QList<ICSEvent>& events)
{
    // The first match wins, so the positions must come in list order.
    for (const qsizetype position : masters) {
        if (events[position].rrule)
            return position;
    }
    if (masters.isEmpty())
        return std::nullopt;
    return masters.first();
}

Instant ICSEvent::endDate(const QTimeZone& defaultZone) const
{
    const Instant startInstant = start.date(defaultZone);
    Instant endInstant = startInstant;
    if (end)
        endInstant = end->date(defaultZone);
    else if (nominalDuration)
        endInstant = nominalDuration->end(startInstant, start.timeZone().value_or(defaultZone));
    else if (start.isDateOnly())
        endInstant = ICSDuration{1, 0}.end(startInstant, defaultZone);
    // A DTEND before the start gives the start, and the duration is not tried in its place. A
    // negative nominal duration is caught here too.
    return std::max(startInstant, endInstant);
}

QString ICSEvent::capped(QStringView text, qsizetype maxBytes)
{
    return Graphemes::prefixWithinUtf8(text, maxBytes);
}

QString ICSEvent::boundedUID(QStringView uid)
{
    if (!utf8LongerThan(uid, maxUIDBytes))
        return uid.toString();
    const QByteArray bytes = uid.toUtf8();
    if (bytes.size() <= maxUIDBytes)
        return uid.toString();
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    // A prefix of at most 959 bytes, one byte for "~" and 64 hexadecimal digits make at most 1024,
    // so the result fits maxUIDBytes and bounding it again changes nothing. The digest covers the
    // whole UID, which keeps long UIDs with a common beginning apart.
    return capped(uid, uidPrefixBytes) + u'~' + QString::fromLatin1(digest);
}

// Collects digits in number until a letter turns them into days or seconds. The two are kept apart
// because a calendar day need not last 86,400 seconds. For example "-P1W2DT3H" adds up to 9 days
// and 10,800 seconds, and the sign is applied to both at the end.
std::optional<ICSDuration> ICSEvent::parseNominalDuration(QStringView text)
{
    const QString trimmed = WhiteSpace::trimmedWhitespace(text);
    QStringView rest = trimmed;
    qint64 sign = 1;
    if (rest.startsWith(u'-')) {
        sign = -1;
        rest = rest.sliced(1);
    } else if (rest.startsWith(u'+')) {
        rest = rest.sliced(1);
    }
    if (!rest.startsWith(u'P'))
        return std::nullopt;
    rest = rest.sliced(1);

    // Every unit is worth at least a second, so a running total beyond the cap can only grow:
    // stopping there also keeps the arithmetic from overflowing.
    qint64 days = 0;
    qint64 seconds = 0;
    qint64 number = 0;
    bool hasDigits = false;
    bool inTimePart = false;
    bool sawDesignator = false;
    for (const QChar c : rest) {
        // From here on M means minutes. Before the T it would mean months, which have no fixed
        // length, and is refused below.
        if (c == u'T') {
            inTimePart = true;
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            number = number * 10 + (c.unicode() - u'0');
            hasDigits = true;
            // Tested after each digit, so a long run of digits stops before it can overflow, and
            // the products below start from a number no larger than the cap.
            if (number > ICSDuration::maxApproximateSeconds)
                return std::nullopt;
            continue;
        }
        if (!hasDigits)
            return std::nullopt;
        if (!inTimePart && c == u'W')
            days += 7 * number;
        else if (!inTimePart && c == u'D')
            days += number;
        else if (inTimePart && c == u'H')
            seconds += 3600 * number;
        else if (inTimePart && c == u'M')
            seconds += 60 * number;
        else if (inTimePart && c == u'S')
            seconds += number;
        else
            return std::nullopt;
        // The days are compared on their own before they are multiplied, so the product in the
        // last test is formed only from a small value.
        if (seconds > ICSDuration::maxApproximateSeconds || days > ICSDuration::maxApproximateSeconds / 86'400
            || seconds + days * 86'400 > ICSDuration::maxApproximateSeconds)
            return std::nullopt;
        number = 0;
        hasDigits = false;
        sawDesignator = true;
    }
    // Refuses "P" and "PT", which name no amount, and digits without a letter after them, as in
    // "P1DT5". A zero such as "P0D" is accepted.
    if (!sawDesignator || hasDigits)
        return std::nullopt;
    return ICSDuration{days * sign, double(seconds * sign)};
}

} // namespace vantory
