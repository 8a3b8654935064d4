#pragma once

#include "LauncherCore/CalendarLinks/Values/ICSEvent.h"
#include "LauncherCore/Links/MeetingPlatform.h"
#include "LauncherCore/Meetings/MeetingParticipant.h"
#include "SharedCore/Url.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vantory {

// What a meeting takes from its feed event alone, worked out once per event and shared by every
// occurrence of it: the join link, the participants, the e-mail index, the title key. Immutable
// after construction, so any number of threads may read one digest without a lock.
class ICSEventDigest {
public:
    // The participants as one calendar owner sees them.
    struct OwnerView {
        QList<MeetingParticipant> participants;
        std::optional<MeetingParticipant> organizer;
        // The owner's first attendee entry answered TENTATIVE.
        bool ownerIsTentative = false;
        friend bool operator==(const OwnerView&, const OwnerView&) = default;
    };

    // `joinURL` is the link the caller chose for the event (see ICSMeetingMapper::scanJoinURL).
    ICSEventDigest(const ICSEvent& event, std::optional<Url> joinURL);

    // `owner` must already be normalised (ICSEmailAddress::normalized): it is looked up as it is.
    // Every attendee entry with that address, and the organizer when it has it, is marked as the
    // current user; nothing is marked without an owner.
    OwnerView ownerView(const std::optional<QString>& owner) const;

    const std::optional<Url>& joinURL() const { return joinURL_; }
    MeetingPlatform platform() const { return platform_; }
    // One per attendee, in the event's order; none marked as the current user.
    const QList<MeetingParticipant>& participants() const { return participants_; }
    const std::optional<MeetingParticipant>& organizer() const { return organizer_; }
    // At least the number of attendees kept; more when the event cut its attendee list.
    int attendeeCount() const { return attendeeCount_; }
    // Normalised address to the ascending positions of the participants that carry it.
    const QHash<QString, QList<int>>& attendeeIndices() const { return attendeeIndices_; }
    const std::optional<QString>& organizerEmail() const { return organizerEmail_; }
    // Upper-cased PARTSTAT of each attendee, parallel to `participants`.
    const QList<std::optional<QString>>& partstats() const { return partstats_; }
    const QString& titleKey() const { return titleKey_; }
    // As the event stores them, untrimmed.
    const std::optional<QString>& location() const { return location_; }
    const std::optional<QString>& notes() const { return notes_; }

private:
    std::optional<Url> joinURL_;
    MeetingPlatform platform_;
    QList<MeetingParticipant> participants_;
    std::optional<MeetingParticipant> organizer_;
    int attendeeCount_ = 0;
    QHash<QString, QList<int>> attendeeIndices_;
    std::optional<QString> organizerEmail_;
    QList<std::optional<QString>> partstats_;
    QString titleKey_;
    std::optional<QString> location_;
    std::optional<QString> notes_;
};

} // namespace vantory
