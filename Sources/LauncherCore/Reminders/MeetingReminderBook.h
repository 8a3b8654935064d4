#pragma once

#include "LauncherCore/Reminders/MeetingReminderEvent.h"
#include "LauncherCore/Reminders/MeetingReminderState.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace vantory {

// The reminder state of every meeting, by meeting identifier, and the meetings the auto-join
// policy has already considered. A missing entry means pending, and no pending entry is ever
// kept, so two books that say the same thing are equal.
class MeetingReminderBook {
public:
    using States = QMap<QString, MeetingReminderState>;

    MeetingReminderBook() = default;
    // Leaves out every pending entry of `states`.
    explicit MeetingReminderBook(States states, QSet<QString> autoJoinConsideredMeetingIDs = {});

    const States& states() const { return states_; }
    const QSet<QString>& autoJoinConsideredMeetingIDs() const { return autoJoinConsidered_; }

    // The stored state, pending for an identifier without one.
    MeetingReminderState state(const QString& meetingID) const;
    bool isJoined(const QString& meetingID) const { return state(meetingID).isJoined(); }
    // Not considered yet, and the user has not joined or opened it.
    bool allowsAutoJoin(const QString& meetingID) const;

    // Moves the meeting's state on by `event` and returns the new state.
    MeetingReminderState apply(const MeetingReminderEvent& event, const QString& meetingID);

    // Any range of identifiers (a list, a set).
    template <typename MeetingIDs> void markAutoJoinConsidered(const MeetingIDs& meetingIDs)
    {
        for (const QString& id : meetingIDs)
            autoJoinConsidered_.insert(id);
    }

    // Takes the other book's states only for identifiers this one has no state for, and all of its
    // considered identifiers: what is restored at start-up never overrides what happened since.
    void mergeMissing(const MeetingReminderBook& other);

    // Forgets every meeting outside `meetingIDs`.
    void retainOnly(const QSet<QString>& meetingIDs);

    // The states as one object, identifier → the state's JSON form.
    static QJsonObject statesToJson(const States& states);

    struct StatesDecodeResult;
    // Reads the object above; one unreadable state fails the whole value.
    static StatesDecodeResult statesFromJson(const QJsonValue& value);

    friend bool operator==(const MeetingReminderBook&, const MeetingReminderBook&) = default;

private:
    States states_;
    QSet<QString> autoJoinConsidered_;
};

struct MeetingReminderBook::StatesDecodeResult {
    // As stored, pending entries included; the book's constructor drops them.
    std::optional<States> states;
    // Why the value could not be read, naming the identifier; empty on success.
    QString error;
};

} // namespace vantory
