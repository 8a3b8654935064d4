#pragma once

#include "LauncherCore/Reminders/MeetingNotificationRequest.h"
#include "LauncherCore/Reminders/NotificationScheduling.h"
#include "SharedCore/Instant.h"

#include <QDBusConnection>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace vantory {

// Shows meeting notifications through the desktop's notification server (org.freedesktop.Notifications
// on the session bus). The server has no notion of a notification shown later, so the pending
// requests live here, keyed by identifier, with wall-clock fire dates; they end with the process,
// and the reminder controller plans them again within a minute of starting.
//
// One single-shot timer runs to the next fire date (at most a few minutes ahead, so a change of the
// wall clock is noticed) and only while something is pending. Timers stand still while the computer
// sleeps: connect the wake signal to `recheck`, which shows what fell due meanwhile (listing the
// pending requests rechecks too). A request more than a minute overdue is dropped rather than shown
// late, unless it asks to be shown late until the meeting starts; one scheduled for the past never
// becomes pending. Used on the GUI thread only.
class UserNotificationScheduler final : public QObject, public NotificationScheduling {
    Q_OBJECT

public:
    using Clock = std::function<Instant()>;

    static constexpr const char16_t* serviceName = u"org.freedesktop.Notifications";
    static constexpr const char16_t* objectPath = u"/org/freedesktop/Notifications";
    static constexpr const char16_t* interfaceName = u"org.freedesktop.Notifications";
    // How long after its fire date a request is still worth showing.
    static constexpr qint64 lateDeliveryLimitMSecs = 60'000;
    // The longest the timer waits before the pending fire dates are checked against the clock again.
    static constexpr int maximumWaitMSecs = 5 * 60'000;

    explicit UserNotificationScheduler(QDBusConnection bus, Clock clock = &Instant::now, QObject* parent = nullptr);

    // True when the notification server answers (starting it first when the bus can).
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<> schedule(MeetingNotificationRequest request) override;
    void cancel(const QStringList& ids) override;
    // In identifier order, after showing or dropping what fell due.
    QCoro::Task<QStringList> pendingRequestIDs(QString prefix) override;
    void showNotice(const QString& title, const QString& body) override;
    // Closes the notice (CloseNotification) by the number the server gave it.
    void withdrawNotice(const QString& title) override;

public Q_SLOTS:
    // Shows the requests that fell due, drops those too late to show, and waits for the next one.
    // The timer calls it; so should waking from sleep.
    void recheck();

private:
    void arm(Instant now);

    QDBusConnection bus_;
    Clock clock_;
    QMap<QString, MeetingNotificationRequest> pending_;
    // By title: how many times each notice was shown or withdrawn, and the server's number of the
    // one on screen.
    QMap<QString, quint64> noticeShowings_;
    QMap<QString, uint> shownNotices_;
    QTimer timer_;
};

} // namespace vantory
