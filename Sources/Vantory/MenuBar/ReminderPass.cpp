#include "Vantory/MenuBar/ReminderPass.h"

#include "LauncherCore/Reminders/InAppMeetingNotificationPolicy.h"
#include "LauncherCore/Reminders/MeetingNotificationPlanner.h"
#include "LauncherCore/Reminders/MeetingNotificationScheduler.h"
#include "LauncherCore/Reminders/NotificationScheduling.h"
#include "LauncherCore/Reminders/ReminderCardPresenting.h"
#include "LauncherCore/Reminders/ReminderTime.h"
#include "SettingsCore/Record/GeneralSettings.h"
#include "SettingsCore/Storage/SettingsStore.h"

#include <QHash>
#include <QStringList>

namespace vantory {

namespace {

const QString& meetingNotificationPrefix()
{
    static const QString prefix = QString::fromUtf16(MeetingNotificationScheduler::requestIDPrefix);
    return prefix;
}

// The part of a "meeting-" notification identifier that goes on as its meeting's identifier does.
QStringView meetingPart(const QString& notificationID)
{
    const QStringView id(notificationID);
    return id.startsWith(meetingNotificationPrefix()) ? id.sliced(meetingNotificationPrefix().size()) : id;
}

// The start as the log shows dates: "2025-03-04 09:30:00 +0000".
QString logDate(Instant instant)
{
    return instant.toUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

} // namespace

ReminderPass::ReminderPass(Dependencies dependencies, QObject* parent) : QObject(parent), deps_(std::move(dependencies))
{
    if (!deps_.systemTimeZone)
        deps_.systemTimeZone = &currentSystemTimeZone;
    if (!deps_.cardPresenter)
        deps_.cardPresenter = [] { return nullptr; };
    if (!deps_.calendarCoverage)
        deps_.calendarCoverage = &CalendarReadCoverage::nothing;
}

ReminderCardPresenting* ReminderPass::cards() const
{
    return deps_.cardPresenter();
}

QCoro::Task<> ReminderPass::scheduleNotificationsIfNeeded(Instant now)
{
    // One copy of the settings for the whole pass.
    const NotificationSettings settings = deps_.settingsStore.settings().notifications;
    if (!settings.enabled) {
        if (ReminderCardPresenting* presenter = cards())
            presenter->closeAllReminders();
        auto cancelling = cancelStaleSystemNotifications({});
        co_await cancelling;
        co_return;
    }
    if (!settings.useInAppNotifications) {
        if (ReminderCardPresenting* presenter = cards())
            presenter->closeAllReminders();
        auto scheduling = scheduleSystemNotifications(settings, now);
        co_await scheduling;
        co_return;
    }
    auto scheduling = scheduleCards(settings, now);
    co_await scheduling;
}

QCoro::Task<> ReminderPass::scheduleCards(NotificationSettings settings, Instant now)
{
    QPointer<ReminderPass> self(this);
    pruneNotificationState(now);
    const QList<Meeting> meetings = deps_.meetings();
    const CalendarReadCoverage coverage = deps_.calendarCoverage();
    const Instant horizon = MeetingNotificationPlanner::horizon(now, deps_.systemTimeZone());
    const MeetingNotificationPlan plan =
        MeetingNotificationPlanner::plan(meetings, now, settings.leadTimeMinutes, settings.minAttendeesForNotification,
                                         settings.redactTitles, fireTolerance, horizon, deps_.reminders);

    for (const QString& id : plan.lapsedSnoozeMeetingIDs)
        deps_.reminders.apply(MeetingReminderEvent::snoozeLapsed(), id);

    for (const MeetingNotificationPlan::Card& card : plan.cards) {
        const Meeting& meeting = card.meeting;
        const qint64 dismissAfterStart = ReminderTime::minutesToMSecs(settings.autoDismissAfterStartMinutes);
        const Instant dismissAt = ReminderTime::offset(meeting.startDate(), dismissAfterStart);
        const double remaining = double(ReminderTime::msecsBetween(now, dismissAt)) / 1000.0;
        if (remaining <= 0) {
            // Too late to show: the reminder ends as expired, unseen.
            deps_.reminders.apply(MeetingReminderEvent::cardPresented(), meeting.id());
            deps_.reminders.apply(MeetingReminderEvent::cardTimedOut(), meeting.id());
            continue;
        }
        if (deps_.deduper.shouldSend(card.dedupeKey, now) && deps_.reminders.state(meeting.id()).awaitsCard()) {
            log_.info([&] {
                return QStringLiteral("presenting a reminder card for a meeting starting ")
                       + logDate(meeting.startDate());
            });
            if (ReminderCardPresenting* presenter = cards())
                presenter->present(NotificationPanelKind::calendar(meeting),
                                   std::max(remaining, InAppMeetingNotificationPolicy::minimumCardDisplay));
        }
        // Shown or not (seen before a restart, or finished meanwhile), the card is handled.
        deps_.reminders.apply(MeetingReminderEvent::cardPresented(), meeting.id());
    }

    QSet<QString> validIDs;
    for (const MeetingNotificationRequest& request : plan.fallbackRequests)
        validIDs.insert(request.id);
    // A fall-back whose card is still owed stays while its meeting's calendar goes unread: no pass
    // showed that card yet. One whose card was handled goes, however little this snapshot read.
    auto cancelling = cancelStaleSystemNotifications(validIDs, coverage, NotificationRole::cardStandIn);
    const QSet<QString> pending = co_await cancelling;
    if (!self)
        co_return;

    QList<MeetingNotificationRequest> missing;
    for (const MeetingNotificationRequest& request : plan.fallbackRequests) {
        if (!pending.contains(request.id))
            missing.append(request);
    }
    if (!missing.isEmpty()) {
        NotificationScheduling& scheduler = deps_.notificationScheduler;
        auto authorising = scheduler.requestAuthorization();
        const bool authorised = co_await authorising;
        if (!self)
            co_return;
        if (authorised) {
            for (const MeetingNotificationRequest& request : missing) {
                auto scheduling = scheduler.schedule(request);
                co_await scheduling;
                if (!self)
                    co_return;
            }
        }
    }
    if (deps_.persist)
        deps_.persist();
}

QCoro::Task<> ReminderPass::scheduleSystemNotifications(NotificationSettings settings, Instant now)
{
    QPointer<ReminderPass> self(this);
    NotificationScheduling& scheduler = deps_.notificationScheduler;
    auto authorising = scheduler.requestAuthorization();
    const bool authorised = co_await authorising;
    if (!self)
        co_return;
    if (!authorised) {
        auto cancelling = cancelStaleSystemNotifications({});
        co_await cancelling;
        co_return;
    }

    const Instant horizon = MeetingNotificationPlanner::horizon(now, deps_.systemTimeZone());
    const CalendarReadCoverage coverage = deps_.calendarCoverage();
    QList<MeetingNotificationRequest> requests;
    QSet<QString> ids;
    for (const Meeting& meeting : deps_.meetings()) {
        if (meeting.startDate() < now || meeting.isAllDay())
            continue;
        if (ReminderTime::fireTime(meeting.startDate(), settings.leadTimeMinutes) >= horizon)
            continue;
        MeetingNotificationRequest request =
            MeetingNotificationScheduler::request(meeting, settings.leadTimeMinutes, settings.redactTitles, 0);
        // No card stands in for it: slept through, it is still worth showing until the meeting starts.
        request.showLateUntil = meeting.startDate();
        ids.insert(request.id);
        requests.append(std::move(request));
    }

    auto cancelling = cancelStaleSystemNotifications(ids, coverage);
    const QSet<QString> pending = co_await cancelling;
    if (!self)
        co_return;
    for (const MeetingNotificationRequest& request : requests) {
        if (pending.contains(request.id))
            continue;
        auto scheduling = scheduler.schedule(request);
        co_await scheduling;
        if (!self)
            co_return;
    }
}

QCoro::Task<QSet<QString>> ReminderPass::cancelStaleSystemNotifications(QSet<QString> validIDs,
                                                                        CalendarReadCoverage coverage,
                                                                        NotificationRole role)
{
    QPointer<ReminderPass> self(this);
    NotificationScheduling& scheduler = deps_.notificationScheduler;
    auto listing = scheduler.pendingRequestIDs(meetingNotificationPrefix());
    const QStringList pending = co_await listing;
    if (!self)
        co_return QSet<QString>();
    // A stand-in is owed only while its meeting's reminder awaits a card (pending or snoozed): once
    // the book says the card was handled or the reminder is over, no read has to prove anything. A
    // copy merged into a shown meeting has that meeting's reminder: the stand-in it got while it was
    // shown alone goes with the merged meeting's card.
    QHash<QString, QString> mergedInto;
    if (role == NotificationRole::cardStandIn) {
        for (const Meeting& meeting : deps_.meetings())
            for (const QString& copy : meeting.mergedCopyIDs())
                mergedInto.insert(copy, meeting.id());
    }
    const auto owesNoCard = [&](const QString& id) {
        if (role != NotificationRole::cardStandIn)
            return false;
        const std::optional<QString> meeting = MeetingNotificationScheduler::meetingID(id);
        if (!meeting)
            return false;
        const auto merged = mergedInto.constFind(*meeting);
        return !deps_.reminders.state(*meeting).awaitsCard()
               || (merged != mergedInto.cend() && !deps_.reminders.state(*merged).awaitsCard());
    };
    QStringList stale;
    for (const QString& id : pending) {
        if (validIDs.contains(id))
            continue;
        // The identifier goes on as the meeting's own does, so it names the meeting's calendar.
        if (owesNoCard(id) || coverage.showsAbsent(meetingPart(id)))
            stale.append(id);
    }
    if (!stale.isEmpty())
        scheduler.cancel(stale);
    co_return QSet<QString>(pending.cbegin(), pending.cend());
}

void ReminderPass::pruneNotificationState(Instant now)
{
    const QList<Meeting> meetings = deps_.meetings();
    if (meetings.isEmpty())
        return;
    const CalendarReadCoverage coverage = deps_.calendarCoverage();
    const Instant cutOff = ReminderTime::offset(now, -pruneWindowSeconds * 1000);
    QSet<QString> shown;
    QSet<QString> kept;
    for (const Meeting& meeting : meetings) {
        // A copy merged into a shown meeting is shown with it: its auto-join mark keeps the copy
        // from being joined again should it be shown alone.
        shown.insert(meeting.id());
        shown.unite(meeting.mergedCopyIDs());
        if (meeting.endDate() >= cutOff) {
            kept.insert(meeting.id());
            kept.unite(meeting.mergedCopyIDs());
        }
    }
    // A meeting missing from the snapshot has gone only when its calendar was read: one skipped
    // this minute, or not read since the launch, still holds it, snoozed or joined.
    const auto keepUnproven = [&](const QString& id) {
        if (!shown.contains(id) && !coverage.showsAbsent(id))
            kept.insert(id);
    };
    const MeetingReminderBook& book = deps_.reminders;
    for (auto it = book.states().cbegin(); it != book.states().cend(); ++it)
        keepUnproven(it.key());
    for (const QString& id : book.autoJoinConsideredMeetingIDs())
        keepUnproven(id);
    deps_.reminders.retainOnly(kept);
}

} // namespace vantory
