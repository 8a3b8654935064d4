/*
 * Turns the reminder book and the de-duplication dates into one compact JSON record and back. On
 * saving, the two members of the earlier form are derived from the book's states, so the same
 * facts are written twice. On loading, "reminderStates" is read first, then the four other
 * members, and only then does the earlier form fill in identifiers that have no state yet. The
 * first unreadable part ends the load with an error and no state.
 */
#include "LauncherCore/Reminders/PersistedNotificationState.h"

#include "SharedCore/Iso8601.h"
#include "SharedCore/StrictJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace vantory {

namespace {

const QString reminderStatesKey = QStringLiteral("reminderStates");
const QString consideredKey = QStringLiteral("autoJoinConsideredMeetingIDs");
const QString dedupeEntriesKey = QStringLiteral("dedupeEntries");
const QString dismissedKey = QStringLiteral("dismissedMeetingIDs");
const QString snoozedUntilKey = QStringLiteral("snoozedUntilByMeetingID");

// A QSet has no stable iteration order; sorting makes equal sets give the same array on every
// save.
QJsonArray sortedArray(const QSet<QString>& identifiers)
{
    QStringList sorted(identifiers.cbegin(), identifiers.cend());
    std::sort(sorted.begin(), sorted.end());
    return QJsonArray::fromStringList(sorted);
}

QJsonObject datesToJson(const QMap<QString, Instant>& dates)
{
    QJsonObject object;
    for (auto it = dates.cbegin(); it != dates.cend(); ++it)
        object.insert(it.key(), Iso8601::format(it.value()));
    return object;
}

// Each reader fills `out` from the member `key` (absent: empty) and returns why it could not.
std::optional<QString> readIdentifiers(const QJsonObject& object, const QString& key, QSet<QString>& out)
{
    const QJsonValue value = StrictJson::member(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isArray())
        return QStringLiteral("\"%1\" is not an array").arg(key);
    // One element that is not a text rejects the whole array; duplicates are harmless, as they
    // collapse in the set.
    const std::optional<QStringList> identifiers = StrictJson::texts(value);
    if (!identifiers)
        return QStringLiteral("\"%1\" holds a value that is not a text").arg(key);
    out.unite(QSet<QString>(identifiers->cbegin(), identifiers->cend()));
    return std::nullopt;
}

std::optional<QString> readDates(const QJsonObject& object, const QString& key, QMap<QString, Instant>& out)
{
    const QJsonValue value = StrictJson::member(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isObject())
        return QStringLiteral("\"%1\" is not an object").arg(key);
    const QJsonObject entries = value.toObject();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const std::optional<Instant> date =
            it.value().isString() ? Iso8601::parse(it.value().toString()) : std::nullopt;
        // Entries read before the bad one stay in `out`, so a caller must discard it when an error
        // comes back, as fromJson does.
        if (!date)
            return QStringLiteral("\"%1\" holds an unreadable date for \"%2\"").arg(key, it.key());
        out.insert(it.key(), *date);
    }
    return std::nullopt;
}

} // namespace

QByteArray PersistedNotificationState::toJson() const
{
    QSet<QString> dismissed;
    QMap<QString, Instant> snoozedUntil;
    const MeetingReminderBook::States& states = reminders.states();
    // For example, finished(openedDetail) goes to the dismissed identifiers and a snoozed state to
    // the snooze ends, while presented, finished(closed) and finished(expired) go to neither and
    // survive only in "reminderStates".
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        // Finished by a join or an opened detail: what the earlier form called dismissed.
        if (it.value().blocksAutoJoin())
            dismissed.insert(it.key());
        else if (const std::optional<Instant> until = it.value().snoozedUntil())
            snoozedUntil.insert(it.key(), *until);
    }

    const QJsonObject object{
        {reminderStatesKey, MeetingReminderBook::statesToJson(states)},
        {consideredKey, sortedArray(reminders.autoJoinConsideredMeetingIDs())},
        {dedupeEntriesKey, datesToJson(dedupeEntries)},
        {dismissedKey, sortedArray(dismissed)},
        {snoozedUntilKey, datesToJson(snoozedUntil)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

PersistedNotificationState::DecodeResult PersistedNotificationState::fromJson(const QByteArray& bytes)
{
    const auto failure = [](QString message) { return DecodeResult{std::nullopt, std::move(message)}; };

    const std::optional<QJsonObject> root = StrictJson::rootObject(bytes);
    if (!root)
        return failure(QStringLiteral("the record is not a JSON object"));
    const QJsonObject& object = *root;

    MeetingReminderBook::States states;
    // Without this member the map stays empty, and the states come entirely from the earlier form
    // below.
    if (const QJsonValue value = StrictJson::member(object, reminderStatesKey); !value.isUndefined()) {
        MeetingReminderBook::StatesDecodeResult decoded = MeetingReminderBook::statesFromJson(value);
        if (!decoded.states)
            return failure(QStringLiteral("\"%1\": %2").arg(reminderStatesKey, decoded.error));
        states = std::move(*decoded.states);
    }

    QSet<QString> dismissed, considered;
    QMap<QString, Instant> snoozedUntil, dedupeEntries;
    // The braced list is evaluated left to right and completely before the loop body runs, so all
    // four readers have filled their containers by then. If several fail, the one listed first is
    // reported: a bad "dismissedMeetingIDs" hides a bad "dedupeEntries".
    for (const std::optional<QString>& error :
         {readIdentifiers(object, dismissedKey, dismissed), readDates(object, snoozedUntilKey, snoozedUntil),
          readIdentifiers(object, consideredKey, considered), readDates(object, dedupeEntriesKey, dedupeEntries)}) {
        if (error)
            return failure(*error);
    }

    // The earlier form only fills what the current one lacks.
    for (const QString& id : std::as_const(dismissed)) {
        // The check protects the finer state. toJson lists a finished(openedDetail) meeting as
        // dismissed too, and without the check reloading would turn it into finished(joined). An
        // explicit pending entry also counts as present here, so it holds back the earlier form
        // and is then dropped by the book's constructor.
        if (!states.contains(id))
            states.insert(id, MeetingReminderState::finished(MeetingReminderOutcome::joined));
    }
    // Runs after the dismissed identifiers, so a meeting found in both members ends up
    // finished(joined) and not snoozed.
    for (auto it = snoozedUntil.cbegin(); it != snoozedUntil.cend(); ++it) {
        if (!states.contains(it.key()))
            states.insert(it.key(), MeetingReminderState::snoozed(it.value()));
    }

    return {PersistedNotificationState{
                .reminders = MeetingReminderBook(std::move(states), std::move(considered)),
                .dedupeEntries = std::move(dedupeEntries),
            },
            {}};
}

} // namespace vantory
