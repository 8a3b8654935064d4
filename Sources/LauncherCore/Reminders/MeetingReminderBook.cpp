/*
 * Holds one map from meeting identifier to reminder state and one set of identifiers already
 * considered for auto-join, and converts the map to and from JSON. How a state changes is decided
 * by MeetingReminderState::applying; the book looks the state up, delegates and stores the result.
 * The constructor and apply keep pending entries out of the map, and mergeMissing copies from a
 * book that has none either, so the defaulted comparison stays meaningful.
 */
#include "LauncherCore/Reminders/MeetingReminderBook.h"

namespace vantory {

MeetingReminderBook::MeetingReminderBook(States states, QSet<QString> autoJoinConsideredMeetingIDs)
    : states_(std::move(states)),
      autoJoinConsidered_(std::move(autoJoinConsideredMeetingIDs))
{
    states_.removeIf([](const auto& entry) { return entry.value() == MeetingReminderState::pending(); });
}

MeetingReminderState MeetingReminderBook::state(const QString& meetingID) const
{
    // The default value of a state is pending, so an absent identifier reads as pending and the
    // lookup adds no entry.
    return states_.value(meetingID);
}

bool MeetingReminderBook::allowsAutoJoin(const QString& meetingID) const
{
    return !autoJoinConsidered_.contains(meetingID) && !state(meetingID).blocksAutoJoin();
}

MeetingReminderState MeetingReminderBook::apply(const MeetingReminderEvent& event, const QString& meetingID)
{
    const MeetingReminderState next = state(meetingID).applying(event);
    // A cardClosed for an unknown identifier leaves it pending, so it ends here and stores
    // nothing.
    if (next == MeetingReminderState::pending())
        states_.remove(meetingID);
    else
        states_.insert(meetingID, next);
    return next;
}

void MeetingReminderBook::mergeMissing(const MeetingReminderBook& other)
{
    for (auto it = other.states_.cbegin(); it != other.states_.cend(); ++it) {
        if (!states_.contains(it.key()))
            states_.insert(it.key(), it.value());
    }
    autoJoinConsidered_.unite(other.autoJoinConsidered_);
}

void MeetingReminderBook::retainOnly(const QSet<QString>& meetingIDs)
{
    states_.removeIf([&meetingIDs](const auto& entry) { return !meetingIDs.contains(entry.key()); });
    autoJoinConsidered_.intersect(meetingIDs);
}

QJsonObject MeetingReminderBook::statesToJson(const States& states)
{
    QJsonObject object;
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        object.insert(it.key(), it.value().toJson());
    return object;
}

MeetingReminderBook::StatesDecodeResult MeetingReminderBook::statesFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return {std::nullopt, QStringLiteral("the reminder states are not an object")};
    const QJsonObject object = value.toObject();
    States states;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        MeetingReminderState::DecodeResult decoded = MeetingReminderState::fromJson(it.value());
        // Stops at the first unreadable entry and drops the states decoded before it, so a caller
        // never gets a partial map.
        if (!decoded.state)
            return {std::nullopt, QStringLiteral("meeting \"%1\": %2").arg(it.key(), decoded.error)};
        states.insert(it.key(), *decoded.state);
    }
    return {std::move(states), {}};
}

} // namespace vantory
