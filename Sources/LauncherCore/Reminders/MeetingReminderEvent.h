#pragma once

#include "SharedCore/Instant.h"

namespace vantory {

// Something that happened to a meeting's reminder: what the card reports, a join, a snooze
// running out. Drives MeetingReminderState.
class MeetingReminderEvent {
public:
    enum class Kind { snoozed, joined, cardPresented, cardClosed, cardTimedOut, snoozeLapsed, detailOpened };

    static constexpr MeetingReminderEvent snoozed(Instant until) { return {Kind::snoozed, until, false}; }
    static constexpr MeetingReminderEvent joined(bool automatically) { return {Kind::joined, {}, automatically}; }
    static constexpr MeetingReminderEvent cardPresented() { return {Kind::cardPresented, {}, false}; }
    static constexpr MeetingReminderEvent cardClosed() { return {Kind::cardClosed, {}, false}; }
    static constexpr MeetingReminderEvent cardTimedOut() { return {Kind::cardTimedOut, {}, false}; }
    static constexpr MeetingReminderEvent snoozeLapsed() { return {Kind::snoozeLapsed, {}, false}; }
    static constexpr MeetingReminderEvent detailOpened() { return {Kind::detailOpened, {}, false}; }

    constexpr Kind kind() const { return kind_; }
    // The new snooze end, for snoozed only.
    constexpr Instant until() const { return until_; }
    // Whether the join happened without the user, for joined only.
    constexpr bool automatically() const { return automatically_; }

    // Payloads of the other kinds stay at their defaults, so this compares by kind and payload.
    friend constexpr bool operator==(const MeetingReminderEvent&, const MeetingReminderEvent&) = default;

private:
    constexpr MeetingReminderEvent(Kind kind, Instant until, bool automatically)
        : kind_(kind),
          until_(until),
          automatically_(automatically)
    {
    }

    Kind kind_;
    Instant until_;
    bool automatically_;
};

} // namespace vantory
