#pragma once

#include "SharedCore/FileLogger.h"
#include "Vantory/App/SingleInstanceGuard.h"
#include "Vantory/Preferences/PreferencesController.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace vantory {

class AppContainer;
class CalendarLinkRefresher;
class HotkeyManager;
class KeyboardLayoutKeyLabel;
class PopupHotkeyFilter;
class SessionBusWatch;
class SingleInstanceService;
class StatusItemController;
class X11Connection;
class X11KeyGrabber;

// Runs the application's start-up, its re-synchronisation when one of its windows becomes active,
// and its shutdown. Owns the composition root, the status item controller and the single-instance
// guard for the life of the process. There is no updater: the package that installed Vantory
// updates it, so no check-for-updates action exists. GUI thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence. False when the start ends here and the caller ends the process at once,
    // with status 0: another copy runs (it has been asked to show the meeting list, which it does
    // while its status item has no place on screen), the lock cannot be taken (said in the log when no
    // copy answered), or a quit was asked while the start waited (then what was built is stopped as
    // at quit). When the copy that holds the lock does not answer, the start waits up to
    // `takeOverMSecs` for it to end and runs in its place.
    bool applicationDidFinishLaunching();

    static constexpr int takeOverMSecs = 10'000;
    // How long the quit may take once the session bus is gone before the process ends regardless:
    // a call Qt had under way on that bus is never answered, and a blocking one holds the GUI thread.
    static constexpr std::chrono::milliseconds sessionBusQuitPatience{4000};
    // A window of ours gained the focus: re-read the calendar access, the hot keys and refresh.
    void applicationDidBecomeActive();
    // The menu's Quit, the stop signals (SIGTERM, SIGINT, SIGHUP) and the end of the session bus:
    // all work of ours stops at once, a keyring write or save under way in a calendar-link sheet is
    // waited for (at most `sheetWorkPatienceMSecs`: an Add or Save cut off then is logged by the
    // link's name), then every window closes, whichever would refuse, and the event loop ends. Asked
    // while the start waits (in the event loop of its call to a running copy, or for the lock), it
    // ends that wait and the start. Later requests change nothing.
    void quit();
    // At quit: hot keys, the calendar-link refresher and the controller stop, the lock goes last.
    void applicationWillTerminate();

    static constexpr int sheetWorkPatienceMSecs = 3000;

    AppContainer* container() const { return container_.get(); }
    StatusItemController* statusController() const { return statusController_.get(); }
    CalendarLinkRefresher* calendarLinkRefresher() const { return calendarLinkRefresher_.get(); }
    const std::optional<SingleInstanceGuard>& singleInstance() const { return singleInstance_; }

private:
    // What each preferences window is made with.
    PreferencesController::Services preferencesServices(PreferencesNavigator& navigator);
    void runFirstRefresh();
    // Quits, with one line that says why, once the session bus is gone: from the first moment of the
    // start until the end.
    void watchSessionBus();
    void startCalendarLinkRefresher();
    void startHotkeys();
    void answerLaterStarts();
    void reconcileSavedCalendarLinks();
    // Hot keys, the calendar-link clean-up and refresher, and the controller's timers stop.
    void stopWork();

    const FileLogger log_{LogCategory::appDelegate};
    // Goes last, so that it ends the process should tearing down after the bus's end never finish.
    std::unique_ptr<SessionBusWatch> sessionBusWatch_;
    std::unique_ptr<AppContainer> container_;
    // The feed store as the calendar-link sheets see it; outlives every sheet and its work.
    std::unique_ptr<CalendarLinkSheetFeedStore> calendarLinkSheetStore_;
    std::unique_ptr<StatusItemController> statusController_;
    // The X server connection (none in a Wayland-only session), opened first: it also tells whether
    // a compositing manager runs and the colour of the panel. Global hot keys: its key grabs and the manager that keeps
    // them in step with the settings. Declared in the order they are torn down backwards: the manager goes before the
    // grabber, the grabber before the connection.
    std::unique_ptr<X11Connection> x11_;
    // The key caps the preferences' shortcut recorders show, in the layout in use.
    std::unique_ptr<KeyboardLayoutKeyLabel> keyboardLayout_;
    std::unique_ptr<X11KeyGrabber> keyGrabber_;
    std::unique_ptr<HotkeyManager> hotkeys_;
    std::unique_ptr<PopupHotkeyFilter> popupHotkeys_;
    // Downloads the calendar links; torn down before the controller it refreshes.
    std::unique_ptr<CalendarLinkRefresher> calendarLinkRefresher_;
    std::optional<SingleInstanceGuard> singleInstance_;
    // Answers later starts while the lock is held.
    std::unique_ptr<SingleInstanceService> instanceService_;
    // Set once the work stops, at quit: later requests to quit change nothing.
    bool terminated_ = false;
    // Set once the start has reached the main event loop's turn; a quit asked before ends the start.
    bool launched_ = false;
    // A quit asked while the start was under way.
    bool quitDuringStart_ = false;
};

} // namespace vantory
