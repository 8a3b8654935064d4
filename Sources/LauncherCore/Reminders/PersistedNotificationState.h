#pragma once

#include "LauncherCore/Reminders/MeetingReminderBook.h"
#include "SharedCore/Instant.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace vantory {

// What the reminders remember across restarts: the reminder book and the de-duplication entries of
// the cards (key → when the card was let through).
//
// Stored form, one JSON object:
//   "reminderStates"               meeting identifier → reminder state object
//   "autoJoinConsideredMeetingIDs" array of identifiers
//   "dedupeEntries"                key → date
//   "dismissedMeetingIDs"          identifiers finished by a join or an opened detail
//   "snoozedUntilByMeetingID"      identifier → snooze end
// The last two are the record's earlier form: written on every save so an earlier version can still
// read the record, and read only to fill the states "reminderStates" lacks (a dismissed identifier
// becomes finished(joined)). Dates are ISO 8601 UTC with whole seconds; a fraction is dropped.
struct PersistedNotificationState {
    MeetingReminderBook reminders;
    QMap<QString, Instant> dedupeEntries;

    QByteArray toJson() const;

    struct DecodeResult;
    // Unknown members are skipped and a missing or null member counts as empty. Anything else that
    // cannot be read (not a JSON object, a member of the wrong kind, an unreadable state or date)
    // fails the whole record.
    static DecodeResult fromJson(const QByteArray& bytes);

    friend bool operator==(const PersistedNotificationState&, const PersistedNotificationState&) = default;
};

struct PersistedNotificationState::DecodeResult {
    std::optional<PersistedNotificationState> state;
    // What made the record unreadable; empty on success.
    QString error;
};

} // namespace vantory
