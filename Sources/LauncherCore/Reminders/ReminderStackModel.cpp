/*
 * Builds a reminder card from a meeting and sorts a list of cards by join count, with start, title
 * and key as tie-breaks.
 */
#include "LauncherCore/Reminders/ReminderStackModel.h"

#include "SharedCore/CodePointOrder.h"

#include <QHash>

#include <algorithm>

namespace vantory::ReminderStackModel {

Card Card::calendar(Meeting meeting)
{
    // The id is read before `meeting` is moved into the kind on the next line.
    QString key = QStringLiteral("calendar-") + meeting.id();
    return Card{Uuid::create(), std::move(key), NotificationPanelKind::calendar(std::move(meeting))};
}

QList<Card> ordered(QList<Card> cards, const std::function<qint64(const Meeting&)>& joinCount)
{
    // The counts are gathered before sorting, so the comparator sees values that cannot change
    // midway. Two cards that share a key and report 2 and 5 both sort as 5.
    QHash<QString, qint64> counts;
    for (const Card& card : cards) {
        const qint64 count = joinCount(card.meeting());
        auto existing = counts.find(card.key);
        if (existing == counts.end())
            counts.insert(card.key, count);
        else
            existing.value() = std::max(existing.value(), count);
    }
    std::stable_sort(cards.begin(), cards.end(), [&](const Card& a, const Card& b) {
        const qint64 countA = counts.value(a.key), countB = counts.value(b.key);
        if (countA != countB)
            return countA > countB;
        if (a.meeting().startDate() != b.meeting().startDate())
            return a.meeting().startDate() < b.meeting().startDate();
        if (const auto byTitle = CodePointOrder::compare(a.meeting().title(), b.meeting().title()); byTitle != 0)
            return byTitle < 0;
        return CodePointOrder::less(a.key, b.key);
    });
    return cards;
}

} // namespace vantory::ReminderStackModel
