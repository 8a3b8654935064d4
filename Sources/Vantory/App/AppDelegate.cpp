#include "Vantory/App/AppDelegate.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkRefresher.h"
#include "LauncherCore/Calendars/CalendarAccess.h"
#include "Platform/DBus/SessionBusWatch.h"
#include "Platform/Eds/CalendarService.h"
#include "Platform/GnomeCalendar/GnomeCalendarEventOpener.h"
#include "Platform/Process/ProcessExit.h"
#include "Platform/SystemChanges/DesktopRefreshTriggers.h"
#include "Platform/SystemChanges/SystemChangeMonitor.h"
#include "Platform/X11/KeyboardLayoutKeyLabel.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyGrabber.h"
#include "Platform/X11/X11PanelBackground.h"
#include "Vantory/App/HotkeyManager.h"
#include "Vantory/App/PopupHotkeyFilter.h"
#include "Vantory/App/SingleInstanceService.h"
#include "Vantory/Container/AppContainer.h"
#include "Vantory/MenuBar/MeetingListModels.h"
#include "Vantory/MenuBar/MeetingListView.h"
#include "Vantory/MenuBar/PanelStatusItem.h"
#include "Vantory/MenuBar/StatusItemController.h"
#include "Vantory/Notifications/NotificationPanelController.h"
#include "Vantory/Preferences/DesktopPreferencesHooks.h"
#include "Vantory/Preferences/PreferencesView.h"
#include "Vantory/Settings/CalendarLinkSheetStoreAdapter.h"
#include "Vantory/Settings/CalendarLinkSheetWait.h"
#include "Vantory/Shell/DesktopCompositing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>

namespace vantory {

namespace {

// The tray icon has a place only while a system tray runs: followed on the X server where there is
// one, else asked of Qt once.
void followSystemTray(StatusItem& item, X11Connection* x11)
{
    if (!x11) {
        item.setTrayAvailable(QSystemTrayIcon::isSystemTrayAvailable());
        return;
    }
    item.setTrayAvailable(x11->systemTrayRunning());
    QObject::connect(x11, &X11Connection::systemTrayChanged, &item, &StatusItem::setTrayAvailable);
}

} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent)
{
}

AppDelegate::~AppDelegate()
{
    applicationWillTerminate();
}

bool AppDelegate::applicationDidFinishLaunching()
{
    watchSessionBus();
    if (auto guard = SingleInstanceGuard::make(QString::fromUtf16(SingleInstanceGuard::applicationIdentifier)))
        singleInstance_.emplace(std::move(*guard));
    if (!singleInstance_)
        return false;
    if (!singleInstance_->acquire()) {
        // Another copy runs: where its status item has no place, it shows the meeting list now. The
        // call's wait runs an event loop, in which a quit may be asked.
        if (SingleInstanceService::askRunningCopyToShowMeetingList(QDBusConnection::sessionBus()) || quitDuringStart_)
            return false;
        // No copy answered: the one that holds the lock is most likely on its way out (it stops
        // answering, then gives up its name, before the lock). Ending here too would leave no copy
        // running, and nothing on screen: this start takes over once the lock is free. A quit asked
        // meanwhile ends the wait.
        const bool tookOver = singleInstance_->acquireWithin(takeOverMSecs, [this] {
            QCoreApplication::processEvents();
            return !quitDuringStart_;
        });
        if (quitDuringStart_)
            return false;
        if (!tookOver) {
            // Else nothing would say why no copy runs.
            log_.notice(QStringLiteral("No running copy answered, and the single-instance lock could not be taken: "
                                       "this start ends"));
            return false;
        }
        log_.info(QStringLiteral("An earlier copy was ending as Vantory started: this start took over from it"));
    }
    // Where the windows go decides whether they can place themselves (xcb) or not.
    log_.info([] { return QStringLiteral("Vantory started on the %1 platform").arg(QGuiApplication::platformName()); });

    // Before any window: panels shape themselves when no compositing manager runs, and the status
    // icon reads the panel's colour.
    x11_ = X11Connection::open();
    DesktopCompositing::instance().follow(x11_.get());

    container_ = AppContainer::makeDefault();
    if (container_->calendarLinkStore())
        calendarLinkSheetStore_ = std::make_unique<CalendarLinkSheetStoreAdapter>(*container_->calendarLinkStore());
    // No updater on this system: the check-for-updates action is absent, and the status menu and
    // the About window take their forms without it.
    StatusItemController::Views views;
    auto statusItem = std::make_unique<PanelStatusItem>(
        [container = container_.get()] { return container->settingsStore().settings(); });
    followSystemTray(statusItem->item(), x11_.get());
    statusItem->item().setPanelBackground(
        [x11 = QPointer<X11Connection>(x11_.get())](std::optional<QPoint> near) -> std::optional<QColor> {
            return x11 ? X11PanelBackground::read(*x11, near) : std::nullopt;
        });
    views.statusItem = std::move(statusItem);
    // Shared by every meeting list made; lives as long as the controller's views.
    auto calendarOpener = std::make_shared<GnomeCalendarEventOpener>();
    views.calendarOpener = calendarOpener;
    views.meetingListContent = [container = container_.get(), calendarOpener](const MeetingListActions& actions,
                                                                              bool isWindowed) -> QWidget* {
        const MeetingListModels models{
            &container->meetingListViewModel(),
            &container->settingsStore(),
            &container->calendarAccess(),
            [container](QStringView customURL) { return container->platformUsage().rankedServices(customURL); },
            [container] { return container->isCalendarAccessHintDismissed(); },
            [container] { container->setCalendarAccessHintDismissed(true); },
            calendarOpener.get(),
        };
        return makeMeetingListView(models, actions, isWindowed);
    };
    views.makeReminderCards = [container = container_.get()](ReminderCardCallbacks callbacks) {
        return std::make_unique<NotificationPanelController>(container->settingsStore(), std::move(callbacks));
    };
    views.settingsContent = [this](PreferencesSection section, bool addCalendarLink,
                                   PreferencesNavigator& navigator) -> QWidget* {
        return new PreferencesView(preferencesServices(navigator), section, addCalendarLink);
    };
    // The detail presenter plugs in here.
    StatusItemController::Environment environment;
    SystemChangeMonitor::Sources sources;
    if (const auto service = std::dynamic_pointer_cast<CalendarService>(container_->calendarService()))
        sources.calendarStore = service->eventStore().get();
    environment.systemChanges = std::make_unique<SystemChangeMonitor>(std::move(sources));
    environment.quit = [this] { quit(); };
    statusController_ = std::make_unique<StatusItemController>(
        *container_, std::function<void()>(), container_->defaults(), std::move(views), std::move(environment));
    startCalendarLinkRefresher();
    statusController_->start();
    statusController_->pruneDismissedMeetings(Instant::now());
    if (qEnvironmentVariable("VANTORY_UITEST_OPEN") == QLatin1String("1") && !statusController_->testWindow())
        statusController_->toggleTestWindow();
    startHotkeys();
    answerLaterStarts();
    reconcileSavedCalendarLinks();
    runFirstRefresh();
    if (quitDuringStart_)
        return false;
    launched_ = true;
    return true;
}

void AppDelegate::watchSessionBus()
{
    const std::optional<QByteArray> address = SessionBusWatch::sessionAddress();
    if (!address)
        return;
    SessionBusWatch::Handlers handlers;
    // On the watch's thread. The watch ends before this object does, and a call queued for an object
    // that has gone is dropped.
    handlers.lost = [this] {
        // Said here, for the quit may never come should a call on the bus hold the GUI thread.
        log_.notice(QStringLiteral("The session bus is gone: Vantory quits"));
        QMetaObject::invokeMethod(this, &AppDelegate::quit, Qt::QueuedConnection);
    };
    handlers.overdue = [log = log_] {
        log.error(QStringLiteral("Vantory did not finish quitting within %1 s of the session bus's end and ends now")
                      .arg(std::chrono::duration_cast<std::chrono::seconds>(sessionBusQuitPatience).count()));
        ProcessExit::end(0);
    };
    sessionBusWatch_ = std::make_unique<SessionBusWatch>(*address, sessionBusQuitPatience, std::move(handlers));
}

void AppDelegate::answerLaterStarts()
{
    QPointer<StatusItemController> controller(statusController_.get());
    instanceService_ = std::make_unique<SingleInstanceService>(QDBusConnection::sessionBus(), [controller] {
        if (controller)
            controller->showMeetingListForLaterStart();
    });
    if (!instanceService_->publish())
        log_.notice(QStringLiteral("Later starts cannot reach this copy: the session bus or the application's name "
                                   "on it is not available"));
}

void AppDelegate::startCalendarLinkRefresher()
{
    // Before the controller starts: the feeds are downloaded at launch and every 15 minutes, and
    // each one that changes or becomes ready runs the controller's full refresh.
    if (!container_->calendarLinkStore())
        return;
    QPointer<StatusItemController> controller(statusController_.get());
    calendarLinkRefresher_ = std::make_unique<CalendarLinkRefresher>(
        container_->calendarLinkStore(), container_->settingsStore(),
        [controller] {
            if (controller)
                controller->refresh();
        },
        desktopRefreshTriggers());
    statusController_->setCalendarLinkRefresher(calendarLinkRefresher_.get());
    calendarLinkRefresher_->start();
}

void AppDelegate::startHotkeys()
{
    keyboardLayout_ = std::make_unique<KeyboardLayoutKeyLabel>(x11_.get());
    // Without an X server every shortcut reads as unavailable; the manager still follows the
    // settings, so the preferences show why.
    keyGrabber_ = std::make_unique<X11KeyGrabber>(x11_.get());
    QPointer<StatusItemController> controller(statusController_.get());
    const auto on = [controller](void (StatusItemController::*action)()) {
        return [controller, action] {
            if (controller)
                (controller.data()->*action)();
        };
    };
    HotkeyManager::Actions actions;
    actions.insert(HotkeyAction::togglePopover, on(&StatusItemController::togglePopover));
    actions.insert(HotkeyAction::joinNextMeeting, on(&StatusItemController::joinNextMeeting));
    actions.insert(HotkeyAction::createMeeting, on(&StatusItemController::createMeeting));
    actions.insert(HotkeyAction::openClipboardLink, on(&StatusItemController::openClipboardLink));
    hotkeys_ = std::make_unique<HotkeyManager>(container_->settingsStore(), container_->hotkeyRegistrations(),
                                               *keyGrabber_, std::move(actions));
    hotkeys_->start();
    popupHotkeys_ = std::make_unique<PopupHotkeyFilter>(*keyGrabber_);
    QCoreApplication::instance()->installEventFilter(popupHotkeys_.get());
}

void AppDelegate::reconcileSavedCalendarLinks()
{
    // The keyring items and cached feeds of links the saved settings no longer name go now, not
    // only when the settings window closes: an address stored by an add whose save never happened,
    // or a removal whose clean-up failed while the keyring was locked, is retried at every start.
    if (container_->calendarLinkStore() && container_->calendarLinkSecrets())
        CalendarLinkCleanup::reconcileSaved(container_->settingsStore(), container_->calendarLinkSecrets(),
                                            *container_->calendarLinkStore(), &CalendarLinkCleanup::defaultLog);
}

PreferencesController::Services AppDelegate::preferencesServices(PreferencesNavigator& navigator)
{
    AppContainer& container = *container_;
    PreferencesController::Services services;
    services.settingsStore = &container.settingsStore();
    services.calendarProvider = container.calendarProvider();
    services.calendarAccess = &container.calendarAccess();
    services.calendarLinkStore = container.calendarLinkStore().get();
    services.calendarLinkSecrets = container.calendarLinkSecrets();
    services.calendarLinkSheetStore = calendarLinkSheetStore_.get();
    services.hotkeyRegistrations = &container.hotkeyRegistrations();
    services.keyboardLayout = keyboardLayout_.get();
    services.navigator = &navigator;
    services.hooks = desktopPreferencesHooks();
    const QPointer<AppDelegate> self(this);
    // "Refresh now" for one link goes through the refresher, so it never runs beside another
    // download of the same link; a change refreshes the meeting list.
    services.refreshCalendarLink = [self](Uuid id) -> QCoro::Task<> {
        if (!self || self->terminated_ || !self->calendarLinkRefresher_)
            co_return;
        auto refreshing = self->calendarLinkRefresher_->refresh(id);
        co_await refreshing;
    };
    // A turn later: the full refresh looks at the stored settings first, and inside the window's
    // save that look could take a record put in place from under a further write of the same change
    // (a reset after its mirror of the login item), whose own look must find it and refuse.
    services.onSettingsChanged = [self] {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self && !self->terminated_ && self->statusController_)
                    self->statusController_->refresh();
            },
            Qt::QueuedConnection);
    };
    return services;
}

void AppDelegate::runFirstRefresh()
{
    [](QPointer<AppDelegate> self) -> QCoro::Task<> {
        CalendarAccessController& access = self->container_->calendarAccess();
        auto request = access.requestIfNeeded();
        const CalendarAccess state = co_await request;
        if (!self || self->terminated_)
            co_return;
        if (state != CalendarAccess::granted)
            self->log_.notice(
                [&] { return QStringLiteral("Calendar access is %1; meetings can't be read").arg(rawValue(state)); });
        auto refreshing = self->statusController_->refreshMeetingsStatusAndNotifications();
        co_await refreshing;
    }(QPointer(this));
}

void AppDelegate::applicationDidBecomeActive()
{
    if (terminated_)
        return;
    if (container_)
        container_->calendarAccess().refresh();
    if (hotkeys_)
        hotkeys_->sync(container_->settingsStore().settings().shortcuts);
    if (statusController_)
        statusController_->refresh();
}

void AppDelegate::quit()
{
    if (!launched_) {
        // The start is under way: the event loop a wait of it runs (the call to a running copy) ends
        // now, and the start ends at its next step. Ending only that loop, as a quit does later, would
        // let the start run on into a main loop that nothing quits any more.
        quitDuringStart_ = true;
        QCoreApplication::exit(0);
        return;
    }
    if (terminated_)
        return;
    stopWork();
    // A start from now on gets no answer from this copy, which would show no list, and takes over
    // once it has ended.
    instanceService_.reset();
    // A sheet refuses to close until its cancel has run, and Qt's quit stops at a window that
    // refuses: the sheets close as they are once their keyring write or save has ended, then every
    // window closes whatever it answers. An address stored for a link that was never saved goes at
    // the next launch's clean-up. Run from the event loop, so that a stop signal read before the
    // loop first runs still ends it.
    auto* sheetWait = new CalendarLinkSheetWait(std::chrono::milliseconds(sheetWorkPatienceMSecs), this);
    connect(sheetWait, &CalendarLinkSheetWait::finished, this, [] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    sheetWait->start();
}

void AppDelegate::stopWork()
{
    if (terminated_)
        return;
    terminated_ = true;
    // The hot keys are given back first. No clean-up pass starts or goes on: one left undone runs at
    // the next launch. Then the calendar-link refresher stops.
    if (hotkeys_)
        hotkeys_->stop();
    if (container_ && container_->calendarLinkStore())
        CalendarLinkCleanup::stop(*container_->calendarLinkStore());
    if (calendarLinkRefresher_)
        calendarLinkRefresher_->stop();
    if (statusController_)
        statusController_->stop();
}

void AppDelegate::applicationWillTerminate()
{
    stopWork();
    instanceService_.reset();
    const bool held = singleInstance_ && singleInstance_->descriptor() >= 0;
    if (singleInstance_)
        singleInstance_->release();
    if (held)
        log_.info(QStringLiteral("Vantory quit: status item stopped, single-instance lock released"));
}

} // namespace vantory
