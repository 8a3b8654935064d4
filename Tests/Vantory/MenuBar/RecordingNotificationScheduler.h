#pragma once

#include "LauncherCore/Reminders/NotificationScheduling.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

namespace vantory::test {

// The notification centre as the reminder pass sees it: pending requests by identifier, what was
// cancelled and scheduled, whether permission is granted, and the application's own notices.
class RecordingNotificationScheduler final : public NotificationScheduling {
public:
    explicit RecordingNotificationScheduler(std::function<Instant()> clock) : clock_(std::move(clock)) { }

    QCoro::Task<bool> requestAuthorization() override
    {
        ++authorizationRequests;
        co_return authorized;
    }
    QCoro::Task<> schedule(MeetingNotificationRequest request) override
    {
        scheduled.append(request);
        if (request.fireDate > clock_())
            pending.insert(request.id, request);
        co_return;
    }
    void cancel(const QStringList& ids) override
    {
        cancelled.append(ids);
        for (const QString& id : ids)
            pending.remove(id);
    }
    QCoro::Task<QStringList> pendingRequestIDs(QString prefix) override
    {
        QStringList ids;
        for (const QString& id : pending.keys()) {
            if (id.startsWith(prefix))
                ids.append(id);
        }
        co_return ids;
    }
    void showNotice(const QString& title, const QString& body) override { notices.append({title, body}); }
    void withdrawNotice(const QString& title) override { withdrawnNotices.append(title); }

    bool authorized = true;
    int authorizationRequests = 0;
    QMap<QString, MeetingNotificationRequest> pending;
    QList<QStringList> cancelled;
    QList<MeetingNotificationRequest> scheduled;
    // Title and body of each notice shown.
    QList<QStringList> notices;
    // The title of each notice withdrawn, in order.
    QStringList withdrawnNotices;

private:
    std::function<Instant()> clock_;
};

} // namespace vantory::test
