#include "Platform/DBus/UserNotificationScheduler.h"

#include "LauncherCore/Reminders/MeetingNotificationScheduler.h"
#include "SharedCore/FileLogger.h"

#include <QCoro/QCoroDBusPendingCall>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <functional>

namespace vantory {

namespace {

const FileLogger logger(LogCategory::meetingNotifications);

// The server's answers arrive within this; a server that does not answer is treated as absent.
constexpr int callTimeoutMSecs = 10'000;

QDBusMessage methodCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QString::fromUtf16(UserNotificationScheduler::serviceName),
                                          QString::fromUtf16(UserNotificationScheduler::objectPath),
                                          QString::fromUtf16(UserNotificationScheduler::interfaceName), method);
}

QString describe(const QDBusMessage& reply)
{
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

// Takes its own copies: the scheduler may be gone when the server answers. `failed` logs a refusal;
// `shown` (may be empty) gets the number the server gave the notification.
QCoro::Task<> show(QDBusConnection bus, QString title, QString body, std::function<void(const QString&)> failed,
                   std::function<void(uint)> shown = {})
{
    // Servers that read markup in the body say so; to them the text is escaped, to the others it is
    // sent as it stands. The summary is plain text by the protocol.
    QDBusPendingCall capabilitiesCall = bus.asyncCall(methodCall(QStringLiteral("GetCapabilities")), callTimeoutMSecs);
    const QDBusMessage capabilities = co_await capabilitiesCall;
    const bool bodyMarkup =
        capabilities.type() == QDBusMessage::ReplyMessage && !capabilities.arguments().isEmpty()
        && capabilities.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));

    QDBusMessage notify = methodCall(QStringLiteral("Notify"));
    notify << QStringLiteral("Vantory") // application name
           << 0u // replaces no earlier notification
           << QString() // icon
           << title << (bodyMarkup ? body.toHtmlEscaped() : body) << QStringList() // no actions
           << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("com.vantory.app")},
                          // The theme's sound for a new message, the default sound of a notification.
                          {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}}
           << -1; // the server's own display time
    QDBusPendingCall notifyCall = bus.asyncCall(notify, callTimeoutMSecs);
    const QDBusMessage reply = co_await notifyCall;
    if (reply.type() != QDBusMessage::ReplyMessage)
        failed(describe(reply));
    else if (shown && !reply.arguments().isEmpty())
        shown(reply.arguments().constFirst().toUInt());
}

void close(QDBusConnection& bus, uint id)
{
    // A notification the user or the server closed meanwhile is unknown to it: nothing to do then.
    QDBusMessage message = methodCall(QStringLiteral("CloseNotification"));
    message << id;
    bus.asyncCall(message, callTimeoutMSecs);
}

QCoro::Task<> show(QDBusConnection bus, const MeetingNotificationRequest& request)
{
    return show(std::move(bus), request.title, request.body, [id = request.id](const QString& why) {
        logger.error([&] {
            return QStringLiteral("failed to schedule meeting notification id=") + id + QStringLiteral(": ") + why;
        });
    });
}

} // namespace

UserNotificationScheduler::UserNotificationScheduler(QDBusConnection bus, Clock clock, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      clock_(std::move(clock)),
      timer_(this)
{
    timer_.setSingleShot(true);
    // A coarse timer may run late by a twentieth of its interval; a reminder must not.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &UserNotificationScheduler::recheck);
}

QCoro::Task<bool> UserNotificationScheduler::requestAuthorization()
{
    QDBusPendingCall call = bus_.asyncCall(methodCall(QStringLiteral("GetCapabilities")), callTimeoutMSecs);
    const QDBusMessage reply = co_await call;
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

QCoro::Task<> UserNotificationScheduler::schedule(MeetingNotificationRequest request)
{
    const Instant now = clock_();
    if (request.fireDate <= now)
        co_return;
    pending_.insert(request.id, std::move(request));
    arm(now);
}

void UserNotificationScheduler::cancel(const QStringList& ids)
{
    for (const QString& id : ids)
        pending_.remove(id);
    arm(clock_());
}

QCoro::Task<QStringList> UserNotificationScheduler::pendingRequestIDs(QString prefix)
{
    // What fell due while the timer stood still (the computer slept) is no longer pending: shown
    // or dropped first, so the reminder pass after a wake-up delivers it even before the timer runs.
    recheck();
    QStringList ids;
    for (const QString& id : pending_.keys()) {
        if (id.startsWith(prefix))
            ids.append(id);
    }
    co_return ids;
}

void UserNotificationScheduler::showNotice(const QString& title, const QString& body)
{
    // A withdrawal between now and the server's answer counts the showing out: the notice is then
    // closed as soon as its number is known.
    const quint64 showing = ++noticeShowings_[title];
    QPointer<UserNotificationScheduler> self(this);
    // The notice says what the application does anyway; without a server it is only missed.
    show(
        bus_, title, body,
        [title](const QString& why) {
            logger.notice(
                [&] { return QStringLiteral("The notice \"") + title + QStringLiteral("\" was not shown: ") + why; });
        },
        [self, title, showing](uint id) {
            if (!self)
                return;
            if (self->noticeShowings_.value(title) != showing)
                close(self->bus_, id);
            else
                self->shownNotices_.insert(title, id);
        });
}

void UserNotificationScheduler::withdrawNotice(const QString& title)
{
    const auto showing = noticeShowings_.find(title);
    if (showing == noticeShowings_.end())
        return;
    ++*showing;
    if (shownNotices_.contains(title))
        close(bus_, shownNotices_.take(title));
}

void UserNotificationScheduler::recheck()
{
    const Instant now = clock_();
    QList<MeetingNotificationRequest> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->fireDate > now) {
            ++it;
            continue;
        }
        const qint64 late = it->fireDate.msecsTo(now);
        if (late <= lateDeliveryLimitMSecs) {
            due.append(*it);
        } else if (it->showLateUntil && now < *it->showLateUntil) {
            // Slept through, but the meeting is still ahead: say how far ahead it is now.
            MeetingNotificationRequest shown = *it;
            shown.body = MeetingNotificationScheduler::body(now, *it->showLateUntil);
            due.append(std::move(shown));
        } else {
            logger.info([&] {
                return QStringLiteral("dropped meeting notification id=") + it.key() + QStringLiteral(": due ")
                       + QString::number(late / 1000) + QStringLiteral(" s ago");
            });
        }
        it = pending_.erase(it);
    }
    arm(now);
    for (const MeetingNotificationRequest& request : due)
        show(bus_, request);
}

void UserNotificationScheduler::arm(Instant now)
{
    if (pending_.isEmpty()) {
        timer_.stop();
        return;
    }
    const auto next = std::min_element(pending_.cbegin(), pending_.cend(),
                                       [](const auto& a, const auto& b) { return a.fireDate < b.fireDate; });
    // A request may already be due when the clock moved on since the last check: then check at once.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(next->fireDate), 0, maximumWaitMSecs);
    timer_.start(int(wait));
}

} // namespace vantory
