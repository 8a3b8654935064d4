#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSComponent.h"
#include "LauncherCore/CalendarLinks/Reading/ICSEventLines.h"
#include "LauncherCore/CalendarLinks/Values/ICSAttendee.h"
#include "LauncherCore/CalendarLinks/Values/ICSDateTime.h"
#include "LauncherCore/CalendarLinks/Values/ICSDuration.h"
#include "LauncherCore/CalendarLinks/Values/ICSPeriodEnd.h"
#include "LauncherCore/CalendarLinks/Values/ICSTimeZoneLookup.h"
#include "SharedCore/HeapOptional.h"
#include "SharedCore/Instant.h"
#include "SharedCore/Url.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <array>
#include <functional>
#include <optional>

namespace vantory {

// One VEVENT of a feed, as much of it as the engine needs. Feeds are outside input, so everything
// a feed can make large is bounded here, once: texts are cut on a character boundary, a long UID
// becomes a digest form, a long RRULE is dropped, the date lists stop at 1000 values and the
// attendees at 500 (plus the owner). Each cut is logged once per UID.
struct ICSEvent {
    static constexpr qsizetype maxUIDBytes = 1024;
    // A bounded UID: this much of the UID, "~" and the SHA-256 of all of it in hexadecimal.
    static constexpr qsizetype uidPrefixBytes = 959;
    static constexpr qsizetype maxSummaryBytes = 4096;
    static constexpr qsizetype maxLocationBytes = 8192;
    static constexpr qsizetype maxDescriptionBytes = 65536;
    static constexpr qsizetype maxRRuleBytes = 4096;
    static constexpr qsizetype maxLinkBytes = 2048;
    // RDATE and EXDATE values, each kind by itself.
    static constexpr qsizetype maxDates = 1000;
    static constexpr qsizetype maxAttendees = 500;
    // Tried in this order for the conference link.
    static constexpr std::array<QStringView, 3> conferencePropertyNames{
        u"X-GOOGLE-CONFERENCE", u"X-MICROSOFT-SKYPETEAMSMEETINGURL", u"X-MICROSOFT-ONLINEMEETINGURL"};

    // Fields that most events lack live out of line (HeapOptional): feeds hold tens of thousands
    // of records, and each would otherwise carry room for links, an organizer and a recurrence.
    // Never empty.
    QString uid;
    // Empty when the event has none.
    QString summary;
    // DTSTART; for a cancelled override without a usable DTSTART, its RECURRENCE-ID.
    ICSDateTime start = ICSDateTime::makeFloating({});
    std::optional<ICSDateTime> end;
    HeapOptional<ICSDuration> nominalDuration;
    // Unparsed and untrimmed.
    HeapOptional<QString> rrule;
    QList<ICSDateTime> rdates;
    // The ends of the RDATE values written as periods, by position in `rdates`.
    QMap<int, ICSPeriodEnd> rdatePeriodEnds;
    QList<ICSDateTime> exdates;
    HeapOptional<ICSDateTime> recurrenceID;
    // STATUS and TRANSP, trimmed and upper-cased.
    std::optional<QString> status;
    std::optional<QString> transparency;
    std::optional<QString> location;
    std::optional<QString> description;
    HeapOptional<Url> url;
    // The first conference property whose link the launcher can open.
    HeapOptional<Url> conferenceURL;
    HeapOptional<ICSAttendee> organizer;
    // The first 500 attendees in file order, and the owner's entry when it comes later.
    QList<ICSAttendee> attendees;
    // All ATTENDEE properties, uncut.
    qsizetype attendeeCount = 0;
    // 0, or the number that tells apart masters sharing a UID (see numberSharedMasters).
    int masterOrdinal = 0;
    // RANGE=THISANDFUTURE on the RECURRENCE-ID (kept here, beside the ordinal, to pack the record).
    bool recurrenceRangeIsThisAndFuture = false;

    // STATUS:CANCELLED (`status` is kept trimmed and upper-cased).
    bool isCancelled() const { return status == u"CANCELLED"; }

    // The nominal duration in seconds, days counted as 86,400 seconds.
    std::optional<double> duration() const;

    // Whether a conference property's link can be the event's join link; the reader knows no
    // meeting platforms, so its caller says (the launcher passes MeetingURLExtractor's test).
    using LinkTest = std::function<bool(const Url&)>;

    // The event of a VEVENT, or nothing without a UID or a usable start. `owner` is the
    // calendar owner's address, already normalised.
    static std::optional<ICSEvent> from(const ICSComponent& vevent, ICSTimeZoneLookup& zones,
                                        const std::optional<QString>& owner, const LinkTest& isJoinLink);
    // Appends the event of an indexed VEVENT as `from` reads it; false when there is none.
    static bool appendFrom(QList<ICSEvent>& events, const ICSEventLines& vevent, ICSTimeZoneLookup& zones,
                           const std::optional<QString>& owner, const LinkTest& isJoinLink);

    // All events of a calendar (its VEVENT children), read with one time-zone table for the
    // calendar (an ICSTimeZoneTable made for it) and numbered with numberSharedMasters.
    static QList<ICSEvent> events(const ICSComponent& calendar, ICSTimeZoneLookup& zones,
                                  const std::optional<QString>& owner, const LinkTest& isJoinLink);
    // The owner address the reader compares attendees with: the given owner normalised, else the
    // calendar's name when that is an e-mail address, else nothing.
    static std::optional<QString> ownerAddress(const ICSComponent& calendar, const std::optional<QString>& owner);

    // Several masters (events without RECURRENCE-ID) with one UID each stay a series of their
    // own: the first with an RRULE (or the first of all) keeps 0, the others count 1, 2, ... in
    // list order. Logged once per UID.
    static void numberSharedMasters(QList<ICSEvent>& events);
    // Of the positions of one UID's masters, the one that takes the UID's overrides: the first with
    // an RRULE, else the first; nothing for none.
    static std::optional<qsizetype> primaryMaster(const QList<qsizetype>& masters, const QList<ICSEvent>& events);

    // When the event ends: DTEND, else DURATION in the start's zone, else one calendar day for a
    // whole-day start, else the start; never before the start. `defaultZone` places floating
    // times and days.
    Instant endDate(const QTimeZone& defaultZone) const;

    // The longest prefix of whole characters of at most `maxBytes` UTF-8 bytes.
    static QString capped(QStringView text, qsizetype maxBytes);
    // A UID of at most 1024 bytes as it is; a longer one as its prefix, "~" and its digest.
    static QString boundedUID(QStringView uid);
    // A DURATION value: [+|-]P followed by numbers with W and D, then after T with H, M and S,
    // in any order and repeated; nothing for anything else (years, months, fractions, no unit)
    // or beyond 3,660,000 days.
    static std::optional<ICSDuration> parseNominalDuration(QStringView text);

    friend bool operator==(const ICSEvent&, const ICSEvent&) = default;
};

} // namespace vantory
