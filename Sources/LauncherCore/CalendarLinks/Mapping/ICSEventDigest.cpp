/*
 * Works out once what an event's occurrences have in common, then answers for a given owner from
 * that. Participants, PARTSTAT values and the address index share the numbering of the event's
 * attendees, so a position found by address fits both lists. The owner is marked in copies, and
 * the digest itself stays unchanged.
 */
#include "LauncherCore/CalendarLinks/Mapping/ICSEventDigest.h"

#include "LauncherCore/CalendarLinks/Values/ICSEmailAddress.h"
#include "LauncherCore/Calendars/CalendarEventRules.h"
#include "LauncherCore/Links/MeetingPlatforms.h"
#include "LauncherCore/Meetings/MeetingTitleKey.h"

#include <algorithm>
#include <limits>

namespace vantory {

namespace {

using Role = MeetingParticipant::Role;

MeetingParticipant markedAsCurrentUser(const MeetingParticipant& p)
{
    return MeetingParticipant(p.name(), p.email(), p.role(), p.status(), true);
}

} // namespace

// The platform is detected from joinURL_, not from the moved-from parameter, which works because
// joinURL_ is declared before platform_.
ICSEventDigest::ICSEventDigest(const ICSEvent& event, std::optional<Url> joinURL)
    : joinURL_(std::move(joinURL)),
      platform_(MeetingPlatforms::detect(joinURL_)),
      location_(event.location),
      notes_(event.description)
{
    const qsizetype kept = event.attendees.size();
    participants_.reserve(kept);
    partstats_.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i) {
        const ICSAttendee& attendee = event.attendees[i];
        // ROLE reads as it does in the system calendar: upper-cased, untrimmed, `speaker` never.
        const Role role = CalendarEventRules::role(attendee.role);
        participants_.append(MeetingParticipant(attendee.name, attendee.email, role,
                                                CalendarEventRules::status(attendee.partstat), false));
        // An attendee whose address does not normalise stays a participant but cannot be found as
        // owner. An address listed first and third gets the positions 0 and 2.
        if (const std::optional<QString> address = ICSEmailAddress::normalized(attendee.email))
            attendeeIndices_[*address].append(int(i));
        // A missing PARTSTAT still takes a slot, or later positions would point at the wrong
        // attendee.
        partstats_.append(attendee.partstat ? std::optional<QString>(attendee.partstat->toUpper()) : std::nullopt);
    }
    // The larger count wins, and it is capped before the narrowing to int.
    attendeeCount_ = int(std::min<qsizetype>(std::max(event.attendeeCount, kept), std::numeric_limits<int>::max()));

    if (const HeapOptional<ICSAttendee>& organizer = event.organizer) {
        organizer_ = MeetingParticipant(organizer->name, organizer->email, Role::organizer,
                                        CalendarEventRules::status(organizer->partstat), false);
        organizerEmail_ = ICSEmailAddress::normalized(organizer->email);
    }

    // Only an empty SUMMARY is untitled; a blank one normalises to the empty key as it is.
    const QStringView title = event.summary.isEmpty() ? QStringView(u"Untitled") : QStringView(event.summary);
    titleKey_ = MeetingTitleKey::normalized(title);
}

ICSEventDigest::OwnerView ICSEventDigest::ownerView(const std::optional<QString>& owner) const
{
    if (!owner)
        return {participants_, organizer_, false};

    OwnerView view{participants_, organizer_, false};
    const auto found = attendeeIndices_.constFind(*owner);
    if (found != attendeeIndices_.constEnd()) {
        const QList<int>& positions = *found;
        for (const int position : positions)
            view.participants[position] = markedAsCurrentUser(participants_[position]);
        // With duplicate entries the first one decides. An indexed address has at least one
        // position, so first() has an element to return.
        view.ownerIsTentative = partstats_[positions.first()] == u"TENTATIVE";
    }
    if (organizer_ && organizerEmail_ == owner)
        view.organizer = markedAsCurrentUser(*organizer_);
    return view;
}

} // namespace vantory
