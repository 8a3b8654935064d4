#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Reminders/MeetingNotificationRequest.h"

#include <QList>
#include <QString>

namespace vantory {

// What the reminder card mode owes at one instant (see MeetingNotificationPlanner). Each list keeps
// the order of the meetings it was planned from.
struct MeetingNotificationPlan {
    struct Card {
        Meeting meeting;
        // The key under which the de-duplicator records that this card was shown.
        QString dedupeKey;
        // The return of a snoozed reminder rather than the first one.
        bool returnsFromSnooze = false;

        friend bool operator==(const Card&, const Card&) = default;
    };

    // Cards due now.
    QList<Card> cards;
    // System notifications to keep pending for meetings whose card time has not come yet.
    QList<MeetingNotificationRequest> fallbackRequests;
    // Snoozed meetings that ended before their snooze did.
    QList<QString> lapsedSnoozeMeetingIDs;

    friend bool operator==(const MeetingNotificationPlan&, const MeetingNotificationPlan&) = default;
};

} // namespace vantory
