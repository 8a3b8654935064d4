/*
 * Decides how a single meeting's reminder moves from state to state and how that state is written
 * to and read from JSON. States are values: applying returns a new one and leaves the current one
 * alone, and the caller has to store the result. The kind says which payload counts, so the
 * accessors and toJson look at the kind before they touch the snooze end or the outcome. Decoding
 * is strict and returns either a state or an error text.
 */
#include "LauncherCore/Reminders/MeetingReminderState.h"

#include "SharedCore/Iso8601.h"

namespace vantory {

namespace {

using Outcome = MeetingReminderOutcome;

const QString stateKey = QStringLiteral("state");
const QString untilKey = QStringLiteral("until");
const QString outcomeKey = QStringLiteral("outcome");

// Used both to write the kind and to match it in fromJson, so the two directions cannot drift
// apart; a changed text makes states saved with the old one unreadable.
QString kindText(MeetingReminderState::Kind kind)
{
    switch (kind) {
    case MeetingReminderState::Kind::pending:
        return QStringLiteral("pending");
    case MeetingReminderState::Kind::presented:
        return QStringLiteral("presented");
    case MeetingReminderState::Kind::snoozed:
        return QStringLiteral("snoozed");
    case MeetingReminderState::Kind::finished:
        return QStringLiteral("finished");
    }
    Q_UNREACHABLE();
    return {};
}

MeetingReminderState::DecodeResult failure(QString error)
{
    return {std::nullopt, std::move(error)};
}

} // namespace

std::optional<Instant> MeetingReminderState::snoozedUntil() const
{
    return kind_ == Kind::snoozed ? std::optional(until_) : std::nullopt;
}

std::optional<MeetingReminderOutcome> MeetingReminderState::outcome() const
{
    return kind_ == Kind::finished ? std::optional(outcome_) : std::nullopt;
}

bool MeetingReminderState::isJoined() const
{
    // The kind has to be tested as well, because outcome_ defaults to joined: a pending, presented
    // or snoozed state carries that value too.
    return kind_ == Kind::finished && (outcome_ == Outcome::joined || outcome_ == Outcome::autoJoined);
}

bool MeetingReminderState::awaitsCard() const
{
    return kind_ == Kind::pending || kind_ == Kind::snoozed;
}

bool MeetingReminderState::blocksAutoJoin() const
{
    // A closed or expired reminder does not block: dismissing the card or letting it run out is
    // not acting on the meeting itself.
    return isJoined() || (kind_ == Kind::finished && outcome_ == Outcome::openedDetail);
}

MeetingReminderState MeetingReminderState::applying(const MeetingReminderEvent& event) const
{
    using Event = MeetingReminderEvent::Kind;

    // A joined meeting stays joined; a join ends every other state, even a finished one.
    if (isJoined())
        return *this;
    // The order of these three checks matters. After the joined check, an automatic join reported
    // for a meeting joined by hand leaves the outcome at joined; before the finished check, a
    // closed or expired reminder can still become joined.
    if (event.kind() == Event::joined)
        return finished(event.automatically() ? Outcome::autoJoined : Outcome::joined);
    // A late cardPresented or snoozed event therefore cannot reopen a reminder that was closed,
    // expired or had its detail opened.
    if (kind_ == Kind::finished)
        return *this;

    switch (event.kind()) {
    case Event::cardPresented:
        return presented();
    // Accepted while pending, presented or already snoozed; in the last case the new end replaces
    // the old one.
    case Event::snoozed:
        return snoozed(event.until());
    // Only a card on screen can be closed or time out; a late report for another state is stale.
    case Event::cardClosed:
        return kind_ == Kind::presented ? finished(Outcome::closed) : *this;
    case Event::cardTimedOut:
        return kind_ == Kind::presented ? finished(Outcome::expired) : *this;
    // Ignored unless still snoozed: if the card was presented in the meantime, the lapse must not
    // expire it.
    case Event::snoozeLapsed:
        return kind_ == Kind::snoozed ? finished(Outcome::expired) : *this;
    case Event::detailOpened:
        return finished(Outcome::openedDetail);
    case Event::joined:
        break; // handled above
    }
    return *this;
}

QJsonObject MeetingReminderState::toJson() const
{
    QJsonObject object{{stateKey, kindText(kind_)}};
    if (kind_ == Kind::snoozed)
        object.insert(untilKey, Iso8601::format(until_));
    else if (kind_ == Kind::finished)
        object.insert(outcomeKey, rawValue(outcome_));
    return object;
}

MeetingReminderState::DecodeResult MeetingReminderState::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return failure(QStringLiteral("the reminder state is not an object"));
    const QJsonObject object = value.toObject();

    const QJsonValue state = object.value(stateKey);
    if (state.isUndefined())
        return failure(QStringLiteral("the reminder state has no \"state\""));
    if (!state.isString())
        return failure(QStringLiteral("the reminder state's \"state\" is not a text"));
    const QString name = state.toString();

    if (name == kindText(Kind::pending))
        return {pending(), {}};
    if (name == kindText(Kind::presented))
        return {presented(), {}};
    if (name == kindText(Kind::snoozed)) {
        const QJsonValue until = object.value(untilKey);
        // A missing "until" is undefined, not a string, so it fails in the same way as a malformed
        // date.
        const std::optional<Instant> date = until.isString() ? Iso8601::parse(until.toString()) : std::nullopt;
        if (!date)
            return failure(QStringLiteral("a snoozed reminder state has no readable \"until\" date"));
        return {snoozed(*date), {}};
    }
    if (name == kindText(Kind::finished)) {
        const QJsonValue outcome = object.value(outcomeKey);
        const std::optional<Outcome> known =
            outcome.isString() ? fromRawValue<Outcome>(outcome.toString()) : std::nullopt;
        if (!known)
            return failure(QStringLiteral("a finished reminder state has no known \"outcome\""));
        return {finished(*known), {}};
    }
    // Names match exactly, case included, so "Pending" or an empty text ends up here.
    return failure(QStringLiteral("unknown reminder state \"%1\"").arg(name));
}

} // namespace vantory
