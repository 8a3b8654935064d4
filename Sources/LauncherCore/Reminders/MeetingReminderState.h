#pragma once

#include "LauncherCore/Reminders/MeetingReminderEvent.h"
#include "LauncherCore/Reminders/MeetingReminderOutcome.h"
#include "SharedCore/Instant.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace vantory {

// Where one meeting's reminder stands: nothing yet, card on screen, snoozed until a time, or over
// with an outcome. A closed state machine: `applying` is the only way from one state to the next.
// A joined outcome is final; the other outcomes still give way to a join.
class MeetingReminderState {
public:
    enum class Kind { pending, presented, snoozed, finished };

    constexpr MeetingReminderState() = default; // pending
    static constexpr MeetingReminderState pending() { return {}; }
    static constexpr MeetingReminderState presented() { return {Kind::presented, {}, {}}; }
    static constexpr MeetingReminderState snoozed(Instant until) { return {Kind::snoozed, until, {}}; }
    static constexpr MeetingReminderState finished(MeetingReminderOutcome outcome)
    {
        return {Kind::finished, {}, outcome};
    }

    constexpr Kind kind() const { return kind_; }
    // The snooze end, for snoozed only.
    std::optional<Instant> snoozedUntil() const;
    // How the reminder ended, for finished only.
    std::optional<MeetingReminderOutcome> outcome() const;

    // Finished by a join, by hand or automatically.
    bool isJoined() const;
    // Still owes the user a card: pending or snoozed.
    bool awaitsCard() const;
    // The user already acted on the meeting (joined or opened it), so it must not be joined for them.
    bool blocksAutoJoin() const;

    // The state after `event`; this one is left as it is.
    MeetingReminderState applying(const MeetingReminderEvent& event) const;

    // {"state": "pending" | "presented" | "snoozed" | "finished"}, with "until" (ISO 8601, whole
    // seconds, so a fraction is dropped) for snoozed and "outcome" (raw text) for finished.
    QJsonObject toJson() const;

    struct DecodeResult;
    // Reads the form above. Not an object, a missing or unknown "state", a snoozed state without
    // a readable "until" or a finished state without a known "outcome" is an error; other keys
    // are ignored.
    static DecodeResult fromJson(const QJsonValue& value);

    // Payloads of the other kinds stay at their defaults, so this compares by kind and payload.
    friend constexpr bool operator==(const MeetingReminderState&, const MeetingReminderState&) = default;

private:
    constexpr MeetingReminderState(Kind kind, Instant until, MeetingReminderOutcome outcome)
        : kind_(kind),
          until_(until),
          outcome_(outcome)
    {
    }

    Kind kind_ = Kind::pending;
    Instant until_;
    MeetingReminderOutcome outcome_ = MeetingReminderOutcome::joined;
};

struct MeetingReminderState::DecodeResult {
    std::optional<MeetingReminderState> state;
    // Why the value could not be read; empty on success.
    QString error;
};

} // namespace vantory
