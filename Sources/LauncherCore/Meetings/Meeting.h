#pragma once

#include "LauncherCore/Links/MeetingPlatform.h"
#include "LauncherCore/Meetings/MeetingParticipant.h"
#include "LauncherCore/Meetings/MeetingTitleKey.h"
#include "SharedCore/Instant.h"
#include "SharedCore/Url.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

#include <optional>

namespace vantory {

// One occurrence of a calendar event, with its join link and platform already found. A plain
// value: passed and stored by copy, never persisted itself. The fields are shared between copies
// until one of them changes, so a copy costs one reference count, however many lists a snapshot
// sorts a meeting into. What is persisted about a meeting is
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
    // Copies share the fields; with no move operations declared, a moved-from meeting stays whole.
    Meeting(const Meeting&) = default;
    Meeting& operator=(const Meeting&) = default;
    ~Meeting() = default;

    const QString& id() const { return d_->f.id; }
    const QString& title() const { return d_->f.title; }
    Instant startDate() const { return d_->f.startDate; }
    Instant endDate() const { return d_->f.endDate; }
    const std::optional<Url>& url() const { return d_->f.url; }
    MeetingPlatform platform() const { return d_->f.platform; }
    const QString& calendarIdentifier() const { return d_->f.calendarIdentifier; }
    bool isAllDay() const { return d_->f.isAllDay; }
    bool isMaybe() const { return d_->f.isMaybe; }
    const std::optional<QString>& calendarName() const { return d_->f.calendarName; }
    const QString& calendarColorHex() const { return d_->f.calendarColorHex; }
    int attendeeCount() const { return d_->f.attendeeCount; }
    const std::optional<QString>& location() const { return d_->f.location; }
    const std::optional<QString>& notes() const { return d_->f.notes; }
    const std::optional<MeetingParticipant>& organizer() const { return d_->f.organizer; }
    const QList<MeetingParticipant>& participants() const { return d_->f.participants; }
    const std::optional<QString>& externalUID() const { return d_->f.externalUID; }
    const std::optional<Instant>& originalOccurrenceDate() const { return d_->f.originalOccurrenceDate; }
    const QSet<QString>& mergedCopyIDs() const { return d_->f.mergedCopyIDs; }
    const MeetingTitleKey& titleKey() const { return d_->f.titleKey; }
    const Fields& fields() const { return d_->f; }

    // The fields that may change after creation.
    void setStartDate(Instant start) { d_->f.startDate = start; }
    void setEndDate(Instant end) { d_->f.endDate = end; }
    void setURL(std::optional<Url> url) { d_->f.url = std::move(url); }
    void setPlatform(MeetingPlatform platform) { d_->f.platform = platform; }
    void setCalendarColorHex(QString hex) { d_->f.calendarColorHex = std::move(hex); }
    void setMergedCopyIDs(QSet<QString> ids) { d_->f.mergedCopyIDs = std::move(ids); }

    // The response of the first participant marked as the user; the organizer is not consulted.
    std::optional<MeetingParticipant::Status> currentUserStatus() const;
    // The meeting comes from a subscribed calendar link ("ics:" calendar).
    bool isFromCalendarLink() const;

    Meeting withCalendarColor(QString hex) const;
    Meeting withURL(std::optional<Url> url, MeetingPlatform platform) const;
    Meeting withDates(Instant start, Instant end) const;
    // The given identifiers without this meeting's own.
    Meeting withMergedCopyIDs(QSet<QString> ids) const;

    friend bool operator==(const Meeting& a, const Meeting& b) { return a.d_ == b.d_ || a.d_->f == b.d_->f; }

private:
    struct Data : QSharedData {
        explicit Data(Fields fields) : f(std::move(fields)) { }
        Fields f;
    };
    // Never null: a moved-from meeting is copied from, not emptied (no move operations).
    QSharedDataPointer<Data> d_;
};

size_t qHash(const Meeting& meeting, size_t seed = 0) noexcept;

} // namespace vantory
