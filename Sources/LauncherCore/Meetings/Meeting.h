#pragma once

#include "LauncherCore/Links/MeetingPlatform.h"
#include "LauncherCore/Meetings/MeetingParticipant.h"
#include "LauncherCore/Meetings/MeetingTitleKey.h"
#include "SharedCore/Instant.h"
#include "SharedCore/Url.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vantory {

// One occurrence of a calendar event, with its join link and platform already found. A plain
// value: passed and stored by copy, never persisted itself. What is persisted about a meeting is
// keyed by `id`, its occurrence identifier (see MeetingOccurrenceID).
//
// Build one from Fields with designated initialisers, in field order:
//     Meeting({.id = u"E1-600"_s, .title = u"Standup"_s, .startDate = start, .endDate = end})
// Equality and hashing cover every field but `titleKey`.
class Meeting {
public:
    // Every member has an initialiser so designated initialisers may leave any out.
    struct Fields {
        QString id{};
        QString title{};
        Instant startDate{};
        Instant endDate{};
        std::optional<Url> url{};
        MeetingPlatform platform = MeetingPlatform::unknown;
        // "ics:" and the link's UUID for calendar-link meetings.
        QString calendarIdentifier{};
        bool isAllDay = false;
        bool isMaybe = false;
        std::optional<QString> calendarName{};
        QString calendarColorHex{};
        int attendeeCount = 0;
        std::optional<QString> location{};
        std::optional<QString> notes{};
        std::optional<MeetingParticipant> organizer{};
        QList<MeetingParticipant> participants{};
        // The provider's calendar-independent identifier of the event.
        std::optional<QString> externalUID{};
        // The original start of a moved occurrence of a recurring event.
        std::optional<Instant> originalOccurrenceDate{};
        // Identifiers of the other copies merged into this one.
        QSet<QString> mergedCopyIDs{};
        MeetingTitleKey titleKey{};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    Meeting() : Meeting(Fields{}) { }
    // Normalises: an empty title becomes "Untitled" (a blank one stays as it is); the attendee
    // count is at least the number of participants; a blank location or notes become nothing.
    explicit Meeting(Fields fields);

    const QString& id() const { return f_.id; }
    const QString& title() const { return f_.title; }
    Instant startDate() const { return f_.startDate; }
    Instant endDate() const { return f_.endDate; }
    const std::optional<Url>& url() const { return f_.url; }
    MeetingPlatform platform() const { return f_.platform; }
    const QString& calendarIdentifier() const { return f_.calendarIdentifier; }
    bool isAllDay() const { return f_.isAllDay; }
    bool isMaybe() const { return f_.isMaybe; }
    const std::optional<QString>& calendarName() const { return f_.calendarName; }
    const QString& calendarColorHex() const { return f_.calendarColorHex; }
    int attendeeCount() const { return f_.attendeeCount; }
    const std::optional<QString>& location() const { return f_.location; }
    const std::optional<QString>& notes() const { return f_.notes; }
    const std::optional<MeetingParticipant>& organizer() const { return f_.organizer; }
    const QList<MeetingParticipant>& participants() const { return f_.participants; }
    const std::optional<QString>& externalUID() const { return f_.externalUID; }
    const std::optional<Instant>& originalOccurrenceDate() const { return f_.originalOccurrenceDate; }
    const QSet<QString>& mergedCopyIDs() const { return f_.mergedCopyIDs; }
    const MeetingTitleKey& titleKey() const { return f_.titleKey; }
    const Fields& fields() const { return f_; }

    // The fields that may change after creation.
    void setStartDate(Instant start) { f_.startDate = start; }
    void setEndDate(Instant end) { f_.endDate = end; }
    void setURL(std::optional<Url> url) { f_.url = std::move(url); }
    void setPlatform(MeetingPlatform platform) { f_.platform = platform; }
    void setCalendarColorHex(QString hex) { f_.calendarColorHex = std::move(hex); }
    void setMergedCopyIDs(QSet<QString> ids) { f_.mergedCopyIDs = std::move(ids); }

    // The response of the first participant marked as the user; the organizer is not consulted.
    std::optional<MeetingParticipant::Status> currentUserStatus() const;
    // The meeting comes from a subscribed calendar link ("ics:" calendar).
    bool isFromCalendarLink() const;

    Meeting withCalendarColor(QString hex) const;
    Meeting withURL(std::optional<Url> url, MeetingPlatform platform) const;
    Meeting withDates(Instant start, Instant end) const;
    // The given identifiers without this meeting's own.
    Meeting withMergedCopyIDs(QSet<QString> ids) const;

    friend bool operator==(const Meeting&, const Meeting&) = default;

private:
    Fields f_;
};

size_t qHash(const Meeting& meeting, size_t seed = 0) noexcept;

} // namespace vantory
