#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Reminders/NotificationPanelKind.h"
#include "SharedCore/Uuid.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

// The order of the reminder cards in their stack.
namespace vantory::ReminderStackModel {

struct Card {
    // Made when the card is created; a replaced card gets a new one.
    Uuid id;
    // "calendar-" and the meeting identifier: one card per key in the stack.
    QString key;
    NotificationPanelKind kind;

    // A new card for `meeting`, with a fresh identifier.
    static Card calendar(Meeting meeting);
    const Meeting& meeting() const { return kind.meeting(); }

    friend bool operator==(const Card&, const Card&) = default;
};

// Most joined meeting first (the count of each key asked once; cards sharing a key take the larger
// count), then the earlier start, then title, then key (both in code-point order). Stable.
QList<Card> ordered(QList<Card> cards, const std::function<qint64(const Meeting&)>& joinCount);

} // namespace vantory::ReminderStackModel
