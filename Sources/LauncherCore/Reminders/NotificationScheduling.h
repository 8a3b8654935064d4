#pragma once

#include "LauncherCore/Reminders/MeetingNotificationRequest.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

namespace vantory {

// Where system notifications are kept pending until their fire date and then shown. The reminder
// controller lists the pending requests, withdraws those it no longer wants and schedules the
// missing ones, one operation after the other, on the GUI thread.
class NotificationScheduling {
public:
    virtual ~NotificationScheduling() = default;

    // Whether notifications can be shown at all; the caller schedules nothing on false.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // Keeps the request pending until its fire date. A fire date that is not in the future is
    // dropped silently; a request with a pending identifier replaces it.
    virtual QCoro::Task<> schedule(MeetingNotificationRequest request) = 0;
    // Withdraws the pending requests with these identifiers; unknown ones are ignored.
    virtual void cancel(const QStringList& ids) = 0;
    // The identifiers of the pending requests that begin with `prefix`.
    virtual QCoro::Task<QStringList> pendingRequestIDs(QString prefix) = 0;
    // Shows a notice of the application's own at once, not a meeting's; plain texts. Nothing is kept
    // pending: where no notification can be shown it is only logged.
    virtual void showNotice(const QString& title, const QString& body) = 0;
    // Takes the notice shown with this title off the screen once what it said is no longer true,
    // also one whose showing is still under way; nothing when none is shown.
    virtual void withdrawNotice(const QString& title) = 0;
};

} // namespace vantory
