#pragma once

#include "LauncherCore/Calendars/CalendarReadCoverage.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Reminders/MeetingReminderBook.h"
#include "SettingsCore/Record/NotificationSettings.h"
#include "SharedCore/FileLogger.h"
#include "SharedCore/Instant.h"
#include "SharedCore/NotificationDeduper.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace vantory {

class NotificationScheduling;
class ReminderCardPresenting;
class SettingsStore;

// The reminder pass that every full refresh of the status item runs, after auto-join and before the
// title. By the reminder settings it closes everything (reminders off), keeps the system
// notifications of today's coming meetings pending (system notifications), or shows the reminder
// cards that are due and keeps a system notification pending as a fall-back for each card window
// still ahead, which fires only when no pass ran inside that window (reminder cards). In card mode
// it records every card it handles in the reminder book, withdraws each fall-back whose card the
// book no longer owes (handled, or the reminder over), forgets meetings known to have gone or ended
// hours ago, and saves. The book, the de-duplicator and the saving belong to the status item
// controller. GUI thread only; passes may overlap while one waits for the notification server.
class ReminderPass : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        SettingsStore& settingsStore;
        // Every meeting of the list's snapshot once.
        std::function<QList<Meeting>()> meetings;
        // The calendars that snapshot read through; nothing given: none.
        std::function<CalendarReadCoverage()> calendarCoverage;
        NotificationScheduling& notificationScheduler;
        MeetingReminderBook& reminders;
        // Remembers the card keys already shown, also across restarts.
        NotificationDeduper& deduper;
        // Saves the book and the de-duplication entries.
        std::function<void()> persist;
        // Where cards are shown; none: the pass still records and saves.
        std::function<ReminderCardPresenting*()> cardPresenter;
        // The zone whose next midnight ends what a pass plans: the system's own, not the display zone.
        std::function<QTimeZone()> systemTimeZone;
    };

    // The time a card window lasts after its fire time; a fall-back notification fires at its end.
    static constexpr double fireTolerance = 60;
    // States of meetings still shown that ended longer ago than this are forgotten.
    static constexpr qint64 pruneWindowSeconds = 10'800;

    explicit ReminderPass(Dependencies dependencies, QObject* parent = nullptr);

    // One pass at `now`.
    QCoro::Task<> scheduleNotificationsIfNeeded(Instant now);

    // What the pending "meeting-" notifications of a pass are: the reminders themselves (the
    // system-notification mode), or stand-ins for reminder cards, owed only while the card is.
    enum class NotificationRole { reminder, cardStandIn };

    // The system-notification mode of a pass.
    QCoro::Task<> scheduleSystemNotifications(NotificationSettings settings, Instant now);
    // Withdraws every pending "meeting-" notification not in `validIDs` that is owed no more: its
    // meeting's absence `coverage` proves (the snapshot's calendar did not skip it), or, for a
    // stand-in, the reminder book says that its meeting's reminder awaits no card (the card was
    // handled, shown now or before, or the reminder is over), whatever the snapshot read. Returns
    // all that were pending, the withdrawn ones included.
    QCoro::Task<QSet<QString>> cancelStaleSystemNotifications(
        QSet<QString> validIDs, CalendarReadCoverage coverage = CalendarReadCoverage::everything(),
        NotificationRole role = NotificationRole::reminder);
    // Forgets the states and auto-join marks of meetings still shown that ended more than three
    // hours ago, and of meetings missing from the snapshot whose absence its coverage proves: their
    // calendar was read, or every calendar the user keeps was, so that a calendar hidden or removed
    // since takes its meetings' states with it. A missing meeting whose calendar was not read (yet)
    // keeps its state, however long ago it ended. Nothing on an empty snapshot.
    void pruneNotificationState(Instant now);

private:
    QCoro::Task<> scheduleCards(NotificationSettings settings, Instant now);
    ReminderCardPresenting* cards() const;

    const FileLogger log_{LogCategory::statusItem};
    Dependencies deps_;
};

} // namespace vantory
