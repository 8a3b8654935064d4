#include "Vantory/MenuBar/StatusItemController.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkRefresher.h"
#include "LauncherCore/Links/MeetingPlatforms.h"
#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"
#include "LauncherCore/Meetings/MeetingPhaseThresholds.h"
#include "LauncherCore/MenuBar/MenuBarMeetingSelector.h"
#include "LauncherCore/Reminders/AutoJoinPolicy.h"
#include "LauncherCore/Reminders/InAppMeetingNotificationPolicy.h"
#include "LauncherCore/Reminders/NotificationStateStore.h"
#include "SharedCore/SystemTimeZone.h"
#include "SharedCore/WhiteSpace.h"
#include "Vantory/Container/AppContainer.h"
#include "Vantory/MenuBar/PanelStatusItem.h"
#include "Vantory/MenuBar/ReminderPass.h"

#include <QApplication>
#include <QClipboard>

namespace vantory {

namespace {

// Dates as the log shows them: "2025-03-04 09:30:00 +0000".
QString logDate(Instant instant)
{
    return instant.toUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

StatusItemController::Environment withDefaults(StatusItemController::Environment environment)
{
    if (!environment.clock)
        environment.clock = &ViewClock::system();
    if (!environment.clipboardText)
        environment.clipboardText = [] {
            const QClipboard* clipboard = QGuiApplication::clipboard();
            return clipboard ? clipboard->text() : QString();
        };
    if (!environment.beep)
        environment.beep = [] { QApplication::beep(); };
    if (!environment.systemTimeZone)
        environment.systemTimeZone = &currentSystemTimeZone;
    if (!environment.quit)
        environment.quit = [] { QCoreApplication::quit(); };
    return environment;
}

} // namespace

StatusItemController::StatusItemController(AppContainer& container, std::function<void()> checkForUpdates,
                                           KeyValueStore& notificationStateDefaults, Views views,
                                           Environment environment, QObject* parent)
    : QObject(parent),
      container_(container),
      checkForUpdates_(std::move(checkForUpdates)),
      notificationStateDefaults_(notificationStateDefaults),
      views_(std::move(views)),
      env_(withDefaults(std::move(environment))),
      clock_(*env_.clock),
      refreshTimer_(clock_, [this] { refresh(); }),
      refreshCoalescer_(clock_, coalescingDelayMSecs, [this] { refresh(); })
{
    reminderPass_ = std::make_unique<ReminderPass>(ReminderPass::Dependencies{
        .settingsStore = container_.settingsStore(),
        .meetings = [this] { return container_.meetingListViewModel().allSnapshotMeetings(); },
        .calendarCoverage = [this] { return container_.meetingListViewModel().snapshot().calendarCoverage; },
        .notificationScheduler = container_.notificationScheduler(),
        .reminders = reminders_,
        .deduper = inAppNotificationDeduper_,
        .persist = [this] { persistNotificationState(); },
        .cardPresenter = [this] { return reminderCards_.get(); },
        .systemTimeZone = env_.systemTimeZone,
    });
}

StatusItemController::~StatusItemController()
{
    stop();
}

void StatusItemController::start()
{
    if (started_)
        return;
    started_ = true;
    QPointer<StatusItemController> self(this);
    const auto anchor = [self] { return self ? self->statusItemAnchor() : std::nullopt; };
    // The detail stands beside the list while the popover shows it, so it never hides under it.
    const auto detailAnchor = [self]() -> std::optional<QRect> {
        if (!self)
            return std::nullopt;
        return self->windows_ ? self->windows_->detailAnchor() : self->statusItemAnchor();
    };
    MeetingPresenter::Actions detailActions{
        .onJoin =
            [self](const Meeting& meeting) {
                if (self)
                    self->join(meeting, false);
            },
        .onDismissMeeting =
            [self](const Meeting& meeting) {
                if (self)
                    self->dismissMeeting(meeting);
            },
        // A join from the detail closes the popover; the detail stays.
        .onCommit =
            [self] {
                if (self && self->windows_)
                    self->windows_->closePopover();
            },
    };
    meetingPresenter_ = std::make_unique<MeetingPresenter>(container_.settingsStore(), detailAnchor,
                                                           std::move(detailActions), views_.calendarOpener.get());
    // The detail and settings hooks go to our own presenter and windows unless given.
    if (!views_.openDetail)
        views_.openDetail = [self](const Meeting& meeting) {
            if (self && self->meetingPresenter_)
                self->meetingPresenter_->openDetail(meeting);
        };
    if (!views_.closeDetailShowing)
        views_.closeDetailShowing = [self](const QString& meetingID) {
            if (self && self->meetingPresenter_ && self->meetingPresenter_->presentation().closesOnDismissal(meetingID))
                self->meetingPresenter_->closeDetail();
        };
    if (!views_.showMeetingSettings)
        views_.showMeetingSettings = [self] {
            if (self)
                self->showSettings(PreferencesSection::meetings, false);
        };
    windows_ = std::make_unique<StatusItemWindows>(StatusItemWindows::Config{
        .meetingListContent = views_.meetingListContent,
        .listActions = [self] { return self ? self->makeMeetingListActions() : MeetingListActions(); },
        .refresh =
            [self] {
                if (self)
                    self->refresh();
            },
        .statusAnchor = anchor,
        .settingsContent = views_.settingsContent,
        .checkForUpdates = checkForUpdates_,
        .openURL = {},
        .uiTestMode = qEnvironmentVariable("VANTORY_UITEST") == QLatin1String("1"),
    });
    if (views_.statusItem) {
        const auto weakly = [self](void (StatusItemController::*action)()) {
            return [self, action] {
                if (self)
                    (self.data()->*action)();
            };
        };
        views_.statusItem->install({
            .togglePopover = weakly(&StatusItemController::togglePopover),
            .openMeetingList = weakly(&StatusItemController::openMeetingList),
            .joinShownMeeting =
                [self] {
                    if (self && self->statusJoinMeeting_)
                        self->join(Meeting(*self->statusJoinMeeting_), false);
                },
            .refresh = weakly(&StatusItemController::refreshFromMenu),
            .showSettings =
                [self] {
                    if (self)
                        self->showSettings(PreferencesSection::meetings, false);
                },
            .showAbout = weakly(&StatusItemController::showAbout),
            .checkForUpdates = checkForUpdates_,
            .quit = env_.quit,
            .foundNoPlace = weakly(&StatusItemController::statusItemFoundNoPlace),
            .foundPlace = weakly(&StatusItemController::statusItemFoundPlace),
        });
    }
    if (views_.makeReminderCards)
        reminderCards_ = views_.makeReminderCards(makeReminderCardCallbacks());
    observeMenuBarTitleInputs();
    observeSettingsReadAgain();
    scheduleMinuteTimer();
    observeSystemChanges();
    [](QPointer<StatusItemController> self) -> QCoro::Task<> {
        self->restoreNotificationState();
        auto refreshing = self->refreshMeetingsStatusAndNotifications();
        co_await refreshing;
    }(QPointer(this));
    refreshStatusTitle(clock_.now());
}

std::optional<QRect> StatusItemController::statusItemAnchor() const
{
    if (views_.statusItem)
        if (std::optional<QRect> anchor = views_.statusItem->anchor())
            return anchor;
    return PanelStatusItem::primaryWorkAreaCorner();
}

void StatusItemController::stop()
{
    refreshTimer_.stop();
    refreshCoalescer_.cancel();
    if (env_.systemChanges)
        env_.systemChanges->stop();
}

void StatusItemController::scheduleMinuteTimer()
{
    refreshTimer_.schedule();
}

void StatusItemController::observeSystemChanges()
{
    if (!env_.systemChanges)
        return;
    QPointer<StatusItemController> self(this);
    env_.systemChanges->start([self](SystemChange change) {
        if (self)
            self->systemChanged(change);
    });
}

void StatusItemController::systemChanged(SystemChange change)
{
    // The timer's next tick was aimed on the old clock; a wake also finds it late.
    if (change == SystemChange::clockChanged || change == SystemChange::didWake)
        scheduleMinuteTimer();
    refreshCoalescer_.request();
}

void StatusItemController::observeSettingsReadAgain()
{
    // Settings out of reach at launch and read since bring their calendars, filters and hidden
    // meetings: the list shows them without waiting for the next minute. A file put back brings
    // the reminder state stored beside its record too, taken up as a launch takes it before any
    // write of ours replaces it: a meeting joined by its word is not joined again, and its cards'
    // de-duplication holds.
    connect(&container_.settingsStore(), &SettingsStore::storedSettingsReadAgain, this, [this] {
        restoreNotificationState();
        refreshCoalescer_.request();
    });
}

void StatusItemController::observeMenuBarTitleInputs()
{
    container_.settingsStore().subscribe(this, [this](const VantorySettings& settings) {
        MenuBarTitleInputs inputs{settings.menuBar, settings.notifications.redactTitles};
        if (titleInputs_ == inputs)
            return;
        titleInputs_ = std::move(inputs);
        // Queued, as the settings store may still be inside its save.
        QMetaObject::invokeMethod(
            this, [this] { refreshStatusTitle(clock_.now()); }, Qt::QueuedConnection);
    });
}

QCoro::Task<> StatusItemController::refreshMeetingsStatusAndNotifications()
{
    QPointer<StatusItemController> self(this);
    // Every look at the meetings looks at the settings as stored too: a settings file repaired and
    // put back (or replaced) since is taken up, its calendars and filters shown, rather than the
    // defaults that stood in for it until Settings is opened again.
    (void)container_.settingsStore().takeUpStoredRecord();
    MeetingListViewModel& viewModel = container_.meetingListViewModel();
    auto refreshing = viewModel.refresh();
    const auto readDone = std::make_shared<bool>(false);
    ViewClock::Timer grace = clock_.after(readGraceMSecs, [self, readDone] {
        if (self)
            self->goOnWithMeetingsInHand(readDone);
    });
    co_await refreshing;
    *readDone = true;
    grace.reset();
    if (!self)
        co_return;
    container_.platformUsage().record(viewModel.allSnapshotMeetings(), clock_.now());
    auto running = joinRemindAndShowTitle();
    co_await running;
}

QCoro::Task<> StatusItemController::goOnWithMeetingsInHand(std::shared_ptr<const bool> readDone)
{
    QPointer<StatusItemController> self(this);
    auto showing = container_.meetingListViewModel().showMeetingsInHand();
    co_await showing;
    if (!self || *readDone)
        co_return;
    auto running = joinRemindAndShowTitle();
    co_await running;
}

QCoro::Task<> StatusItemController::joinRemindAndShowTitle()
{
    QPointer<StatusItemController> self(this);
    reconcileAutoJoin(clock_.now());
    auto reminding = reminderPass_->scheduleNotificationsIfNeeded(clock_.now());
    co_await reminding;
    if (!self)
        co_return;
    refreshStatusTitle(clock_.now());
}

void StatusItemController::refresh()
{
    refreshMeetingsStatusAndNotifications();
}

QTimeZone StatusItemController::displayTimeZone() const
{
    return container_.settingsStore().settings().general.resolvedTimeZone();
}

void StatusItemController::refreshFromMenu()
{
    refresh();
    if (calendarLinkRefresher_)
        calendarLinkRefresher_->refreshAll();
}

void StatusItemController::refreshStatusTitle(Instant now)
{
    const VantorySettings& settings = container_.settingsStore().settings();
    const QTimeZone zone = displayTimeZone();
    const QList<Meeting>& candidates = container_.meetingListViewModel().snapshot().todayUpcoming;
    const std::optional<MenuBarSelection> selection =
        MenuBarMeetingSelector::selection(candidates, now, MeetingPhaseThresholds::standard);
    const bool showsTitle = settings.general.showCountdownInMenuBar;
    const bool showsJoin = settings.menuBar.showJoinButton;
    statusJoinPill_ = MenuBarJoinPill(selection, showsTitle && showsJoin, reminders_);
    statusJoinMeeting_ = statusJoinPill_.isVisible() && selection ? std::optional(selection->meeting) : std::nullopt;
    if (views_.statusItem)
        views_.statusItem->show(
            {now, zone, selection ? std::optional(selection->meeting) : std::nullopt, showsTitle, statusJoinPill_});
}

void StatusItemController::togglePopover()
{
    if (windows_)
        windows_->togglePopover();
}

void StatusItemController::openMeetingList()
{
    if (windows_)
        windows_->openMeetingList();
}

void StatusItemController::toggleTestWindow()
{
    if (windows_)
        windows_->toggleTestWindow();
}

void StatusItemController::showSettings(PreferencesSection section, bool addCalendarLink)
{
    if (windows_)
        windows_->showSettings(section, addCalendarLink);
}

void StatusItemController::showAbout()
{
    if (windows_)
        windows_->showAbout();
}

void StatusItemController::statusItemFoundNoPlace()
{
    if (!windows_)
        return;
    // Each time: nothing else on screen leads to the list now, also when a panel that took the
    // icon went away again. At launch the user has just asked for the application, also when a panel
    // on its way out took the icon for a moment; an icon that kept its place loses it without the
    // user's doing (the panel crashed or restarted), most likely while they type in another window,
    // which keeps the keyboard.
    placeSettling_.reset();
    windows_->showDetachedList(launchAsksForList_ ? StatusItemWindows::ListOpening::askedFor
                                                  : StatusItemWindows::ListOpening::byItself);
    launchAsksForList_ = false;
    if (toldNoPlace_)
        return;
    toldNoPlace_ = true;
    noPlaceNoticeShown_ = true;
    container_.notificationScheduler().showNotice(
        noPlaceNoticeTitle(),
        QStringLiteral("No panel on this desktop shows status icons, so the meeting list opens as a window; start "
                       "Vantory again to bring it back. On GNOME, turn on the AppIndicator extension to have Vantory "
                       "in the top bar."));
}

void StatusItemController::statusItemFoundPlace()
{
    // A place kept for a while answers the launch: the icon is there for the user to click.
    if (launchAsksForList_ && !placeSettling_)
        placeSettling_ = clock_.after(launchPlaceSettlesMSecs, [this] { launchAsksForList_ = false; });
    // A panel that started late has the icon now: the notice would say what is no longer true.
    if (!noPlaceNoticeShown_)
        return;
    noPlaceNoticeShown_ = false;
    container_.notificationScheduler().withdrawNotice(noPlaceNoticeTitle());
}

QString StatusItemController::noPlaceNoticeTitle()
{
    return QStringLiteral("Vantory has no icon in the panel");
}

void StatusItemController::showMeetingListForLaterStart()
{
    if (windows_ && views_.statusItem && !views_.statusItem->hasPlace())
        windows_->showDetachedList(StatusItemWindows::ListOpening::askedFor);
}

// Meeting actions

bool StatusItemController::join(const Meeting& meeting, bool automatically)
{
    const OpenBehavior behavior =
        container_.settingsStore().settings().meetingApps.behavior(rawValue(meeting.platform()));
    if (!meeting.url())
        return false;
    if (!container_.meetingLauncher().open(*meeting.url(), meeting.platform(), behavior))
        return false;
    reminders_.apply(MeetingReminderEvent::joined(automatically), meeting.id());
    persistNotificationState();
    container_.joinHistory().recordJoin(meeting, clock_.now());
    if (reminderCards_)
        reminderCards_->closeReminders(meeting.id());
    refreshStatusTitle(clock_.now());
    return true;
}

void StatusItemController::joinNextMeeting()
{
    const std::optional<Meeting> next =
        MenuBarMeetingSelector::meetingToJoin(container_.meetingListViewModel().snapshot().todayUpcoming, clock_.now(),
                                              displayTimeZone(), MeetingPhaseThresholds::standard);
    if (next)
        join(*next, false);
}

void StatusItemController::createMeeting()
{
    const MeetingAppSettings meetingApps = container_.settingsStore().settings().meetingApps;
    // "automatic" names no service: the ranking decides.
    if (const auto chosen = fromRawValue<CreateMeetingService>(meetingApps.shortcutCreateMeetingServiceID)) {
        if (url(*chosen, meetingApps.customCreateMeetingURL)) {
            createMeeting(*chosen);
            return;
        }
    }
    const QList<CreateMeetingService> ranked =
        container_.platformUsage().rankedServices(meetingApps.customCreateMeetingURL);
    createMeeting(ranked.isEmpty() ? CreateMeetingService::meet : ranked.first());
}

void StatusItemController::createMeeting(CreateMeetingService service)
{
    const MeetingAppSettings meetingApps = container_.settingsStore().settings().meetingApps;
    const std::optional<Url> link = url(service, meetingApps.customCreateMeetingURL);
    if (!link) {
        if (views_.showMeetingSettings)
            views_.showMeetingSettings();
        return;
    }
    const MeetingPlatform target = platform(service);
    // The custom address is the user's own, in whatever scheme they gave it.
    if (!container_.meetingLauncher().openOwnAddress(*link, target, meetingApps.behavior(rawValue(target))))
        return;
    container_.platformUsage().recordStarted(service, clock_.now());
}

void StatusItemController::openMeetingURL(const Url& url)
{
    const MeetingPlatform detected = MeetingPlatforms::detect(url);
    const OpenBehavior behavior = container_.settingsStore().settings().meetingApps.behavior(rawValue(detected));
    container_.meetingLauncher().open(url, detected, behavior);
}

void StatusItemController::openBookmark(const MeetingBookmark& bookmark)
{
    // The editor keeps the link as typed, trailing blank or line break included.
    const std::optional<Url> link = Url::parse(WhiteSpace::trimmedWhitespaceAndNewlines(bookmark.url));
    if (!link)
        return;
    const MeetingPlatform detected = MeetingPlatforms::detect(*link);
    const OpenBehavior behavior = container_.settingsStore().settings().meetingApps.behavior(rawValue(detected));
    container_.meetingLauncher().openOwnAddress(*link, detected, behavior);
}

void StatusItemController::openClipboardLink()
{
    const QString text = env_.clipboardText();
    const std::optional<Url> link = MeetingURLExtractor::extract(std::nullopt, text, std::nullopt);
    // Only links of the meeting platforms' schemes and the web are handed on, whatever else the
    // clipboard holds.
    if (!link || !MeetingURLExtractor::isOpenableJoinURL(*link)) {
        env_.beep();
        return;
    }
    openMeetingURL(*link);
}

void StatusItemController::dismissMeeting(const Meeting& meeting)
{
    const QString id = meeting.id();
    // A failed save keeps the meeting visible; there is nothing else to undo.
    [[maybe_unused]] const auto error =
        container_.settingsStore().update([&](VantorySettings& s) { s.dismissedMeetingIDs.insert(id); });
    if (views_.closeDetailShowing)
        views_.closeDetailShowing(id);
    if (reminderCards_)
        reminderCards_->closeReminders(id);
    refresh();
}

void StatusItemController::pruneDismissedMeetings(Instant now)
{
    const VantorySettings& settings = container_.settingsStore().settings();
    if (settings.dismissedMeetingIDs.isEmpty())
        return;
    // The system's own calendar day, not the display zone: the list's window is counted in it.
    const QTimeZone zone = env_.systemTimeZone();
    const Instant cutOff =
        Instant::fromDateTime(now.toDateTime(zone).date().addDays(-settings.general.daysBack).startOfDay(zone));
    QSet<QString> stale;
    for (const QString& id : settings.dismissedMeetingIDs) {
        const std::optional<Instant> start = MeetingOccurrenceID::startDate(id);
        if (start && *start < cutOff)
            stale.insert(id);
    }
    if (stale.isEmpty())
        return;
    // A failed save keeps the ids: they are only pruned again at the next launch.
    [[maybe_unused]] const auto error =
        container_.settingsStore().update([&](VantorySettings& s) { s.dismissedMeetingIDs.subtract(stale); });
}

void StatusItemController::reconcileAutoJoin(Instant now)
{
    if (!container_.settingsStore().settings().notifications.autoJoinAtStart)
        return;
    const AutoJoinDecision decision = AutoJoinPolicy::decide(container_.meetingListViewModel().snapshot().todayUpcoming,
                                                             now, reminders_, autoJoinWindowSeconds);
    if (!decision.meeting)
        return;
    // Marked before the launch, so that a launch that fails is not tried again every minute.
    reminders_.markAutoJoinConsidered(decision.consideredMeetingIDs);
    const Meeting meeting = *decision.meeting;
    log_.info([&] {
        return QStringLiteral("auto-joining a ") + rawValue(meeting.platform()) + QStringLiteral(" meeting starting ")
               + logDate(meeting.startDate());
    });
    if (!join(meeting, true))
        persistNotificationState();
}

// Reminder side

void StatusItemController::restoreNotificationState()
{
    const NotificationStateStore::LoadResult loaded = NotificationStateStore::load(notificationStateDefaults_);
    if (loaded.error) {
        log_.error([&] { return QStringLiteral("failed to restore notification state: ") + *loaded.error; });
        return;
    }
    if (!loaded.state)
        return;
    reminders_.mergeMissing(loaded.state->reminders);
    inAppNotificationDeduper_.seed(loaded.state->dedupeEntries, clock_.now());
}

void StatusItemController::persistNotificationState()
{
    // A settings file put back since the last look holds a reminder state of its own: taken up
    // first, it is merged in rather than written over.
    (void)container_.settingsStore().takeUpStoredRecord();
    const PersistedNotificationState state{reminders_, inAppNotificationDeduper_.snapshotEntries(clock_.now())};
    const std::optional<QString> error = NotificationStateStore::save(state, notificationStateDefaults_);
    // Tried again at every change of the reminders: a folder out of reach fails each time until it
    // is back, and one line a cause says all there is to say.
    if (error && !unsavedStateCauses_.contains(*error)) {
        unsavedStateCauses_.insert(*error);
        log_.error([&] { return QStringLiteral("failed to persist notification state: ") + *error; });
    }
}

void StatusItemController::handleNotificationPrimaryAction(const NotificationPanelKind& kind)
{
    const Meeting& meeting = kind.meeting();
    if (!meeting.url())
        openDetailFromNotification(meeting);
    else
        join(meeting, false);
}

void StatusItemController::openDetailFromNotification(const Meeting& meeting)
{
    reminders_.apply(MeetingReminderEvent::detailOpened(), meeting.id());
    persistNotificationState();
    if (reminderCards_)
        reminderCards_->closeReminders(meeting.id());
    if (views_.openDetail)
        views_.openDetail(meeting);
}

void StatusItemController::snoozeNotification(const Meeting& meeting, int minutes, Instant now)
{
    const Instant until = InAppMeetingNotificationPolicy::snoozeDate(now, minutes, meeting.startDate());
    reminders_.apply(MeetingReminderEvent::snoozed(until), meeting.id());
    persistNotificationState();
}

void StatusItemController::applyReminderEvent(const MeetingReminderEvent& event, const Meeting& meeting)
{
    reminders_.apply(event, meeting.id());
    persistNotificationState();
}

ReminderCardCallbacks StatusItemController::makeReminderCardCallbacks()
{
    QPointer<StatusItemController> self(this);
    ReminderCardCallbacks callbacks;
    callbacks.joinCount = [self](const Meeting& meeting) {
        return self ? self->container_.joinHistory().joinCount(meeting, self->clock_.now()) : 0;
    };
    callbacks.onPrimaryAction = [self](const NotificationPanelKind& kind) {
        if (self)
            self->handleNotificationPrimaryAction(kind);
    };
    callbacks.onOpenDetail = [self](const Meeting& meeting) {
        if (self)
            self->openDetailFromNotification(meeting);
    };
    callbacks.onSnooze = [self](const Meeting& meeting, int minutes) {
        if (self)
            self->snoozeNotification(meeting, minutes, self->clock_.now());
    };
    callbacks.onClose = [self](const Meeting& meeting) {
        if (self)
            self->applyReminderEvent(MeetingReminderEvent::cardClosed(), meeting);
    };
    callbacks.onTimeout = [self](const Meeting& meeting) {
        if (self)
            self->applyReminderEvent(MeetingReminderEvent::cardTimedOut(), meeting);
    };
    return callbacks;
}

MeetingListActions StatusItemController::makeMeetingListActions()
{
    QPointer<StatusItemController> self(this);
    MeetingListActions actions;
    actions.onJoin = [self](const Meeting& meeting) {
        if (self)
            self->join(meeting, false);
    };
    actions.onShowDetail = views_.openDetail;
    actions.onDismissMeeting = [self](const Meeting& meeting) {
        if (self)
            self->dismissMeeting(meeting);
    };
    actions.onRefresh = [self] {
        if (self)
            self->refreshFromMenu();
    };
    actions.onCreateMeeting = [self](CreateMeetingService service) {
        if (self)
            self->createMeeting(service);
    };
    actions.onOpenBookmark = [self](const MeetingBookmark& bookmark) {
        if (self)
            self->openBookmark(bookmark);
    };
    actions.onSettings = [self] {
        if (self)
            self->showSettings(PreferencesSection::meetings, false);
    };
    actions.onAddCalendarLink = [self] {
        if (self)
            self->showSettings(PreferencesSection::calendars, true);
    };
    actions.onAbout = [self] {
        if (self)
            self->showAbout();
    };
    actions.onCheckForUpdates = checkForUpdates_;
    actions.onQuit = env_.quit;
    return actions;
}

} // namespace vantory
