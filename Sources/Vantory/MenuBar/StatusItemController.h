#pragma once

#include "LauncherCore/Launching/CreateMeetingService.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/MenuBar/MenuBarJoinPill.h"
#include "LauncherCore/Reminders/MeetingReminderBook.h"
#include "LauncherCore/Reminders/MeetingReminderEvent.h"
#include "LauncherCore/Reminders/NotificationPanelKind.h"
#include "LauncherCore/Reminders/ReminderCardPresenting.h"
#include "Platform/SystemChanges/SystemChangeObserving.h"
#include "SettingsCore/Record/MeetingBookmark.h"
#include "SettingsCore/Record/MenuBarSettings.h"
#include "SharedCore/FileLogger.h"
#include "SharedCore/Instant.h"
#include "SharedCore/KeyValueStore.h"
#include "SharedCore/NotificationDeduper.h"
#include "SharedCore/Url.h"
#include "Vantory/MenuBar/MeetingListActions.h"
#include "Vantory/MenuBar/MeetingListWindow.h"
#include "Vantory/MenuBar/MeetingPresenter.h"
#include "Vantory/MenuBar/MinuteTimer.h"
#include "Vantory/MenuBar/RefreshCoalescer.h"
#include "Vantory/MenuBar/StatusItemPresenting.h"
#include "Vantory/MenuBar/StatusItemWindows.h"
#include "Vantory/Shared/ViewClock.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

namespace vantory {

class AppContainer;
class CalendarLinkRefresher;
class ReminderPass;

// The application's hub on the GUI thread: keeps the status item and the windows that open from
// it current, runs the full refresh every minute and after system changes, and carries out the
// meeting actions. The views plug in through narrow interfaces (Views); what is not plugged in is
// simply not shown.
class StatusItemController : public QObject {
    Q_OBJECT
public:
    // The views the controller drives. Any of them may be missing.
    struct Views {
        std::unique_ptr<StatusItemPresenting> statusItem;
        // The meeting list's content; a plain placeholder while none is given.
        MeetingListContentFactory meetingListContent;
        // The reminder card panel, made at start with the controller's card callbacks.
        std::function<std::unique_ptr<ReminderCardPresenting>(ReminderCardCallbacks)> makeReminderCards;
        // Opens a meeting's detail panel.
        std::function<void(const Meeting&)> openDetail;
        // Closes the detail panel when it shows the meeting with this identifier.
        std::function<void(const QString& meetingID)> closeDetailShowing;
        // Opens the settings at the meeting apps section.
        std::function<void()> showMeetingSettings;
        // Shows events in the calendar application from the meeting detail; none: not offered.
        std::shared_ptr<CalendarEventOpening> calendarOpener;
        // The preferences window's content; a placeholder while none is given.
        StatusItemWindows::SettingsContentFactory settingsContent;
    };

    // What the controller reads of the system; tests bring fakes.
    struct Environment {
        // The wall clock and the timers (minute timer, refresh coalescer). Must outlive the controller.
        ViewClock* clock = &ViewClock::system();
        // Calendar store, time zone, clock, day and wake changes; none: the minute timer alone.
        std::unique_ptr<SystemChangeObserving> systemChanges;
        // The clipboard's plain text. Default: the application's clipboard.
        std::function<QString()> clipboardText;
        // The system beep. Default: the application's.
        std::function<void()> beep;
        // The system's own zone (not the display zone): its days bound pruning and reminders.
        std::function<QTimeZone()> systemTimeZone;
        // The menu's and the list's Quit. Default: the application's quit.
        std::function<void()> quit;
    };

    // The quiet time after the last system change before the refresh runs.
    static constexpr qint64 coalescingDelayMSecs = 1000;
    // How long the status item keeps its first place before losing it no longer counts as the
    // launch finding none (a panel on its way out as the application starts takes the icon for a
    // moment); as long as the item waits for a panel.
    static constexpr qint64 launchPlaceSettlesMSecs = 3000;
    // A meeting may be joined automatically until this long after its start.
    static constexpr double autoJoinWindowSeconds = 120;
    // How long a full refresh waits for its read before what goes by the time (auto-join, the
    // reminder cards, the title) goes on with the meetings in hand: a read that answers at once
    // changes nothing, and a slow calendar delays the minute by no more than this.
    static constexpr qint64 readGraceMSecs = 3000;

    // Shows, registers and starts nothing. `checkForUpdates` empty: no update action.
    // `notificationStateDefaults` is where the reminder states are kept; both it and the container
    // must outlive the controller.
    StatusItemController(AppContainer& container, std::function<void()> checkForUpdates,
                         KeyValueStore& notificationStateDefaults, Views views, Environment environment,
                         QObject* parent = nullptr);
    ~StatusItemController() override;

    // Once: the status item, the card panel, the title's settings, the minute timer and the system
    // observers; then the saved reminder state and a first full refresh, and a title at once.
    void start();
    // At quit: stops the timer, the pending refresh and the observers. Windows stay as they are.
    void stop();

    // The full refresh: the stored settings taken up when changed outside, then the meeting list's
    // snapshot, the platform usage, auto-join, reminders and the status item, in this order; each
    // step reads the time anew. A read not done within `readGraceMSecs` has auto-join, reminders
    // and the status item run on the meetings in hand meanwhile, and again once it is done.
    QCoro::Task<> refreshMeetingsStatusAndNotifications();
    // Starts a full refresh and returns.
    void refresh();
    // The menu's and the list's Refresh: downloads the calendar links again, besides the full refresh.
    void refreshFromMenu();
    // Downloads the calendar links on the menu's Refresh; none: the Refresh reads the stores only.
    // Must outlive the controller or be reset first.
    void setCalendarLinkRefresher(CalendarLinkRefresher* refresher) { calendarLinkRefresher_ = refresher; }
    CalendarLinkRefresher* calendarLinkRefresher() const { return calendarLinkRefresher_; }
    // Recomputes the status item's meeting, pill and title from the loaded snapshot.
    void refreshStatusTitle(Instant now);

    // The status item's click and the show-or-hide hot key (the test window while "VANTORY_UITEST"
    // is "1"). Nothing before `start()`.
    void togglePopover();
    // The status menu's "Open Vantory": shows the list wherever it is, never closes it.
    void openMeetingList();
    // Opens the meeting list in the test window of automated runs, or closes it when shown.
    void toggleTestWindow();
    MeetingListWindow* testWindow() const { return windows_ ? windows_->testWindow() : nullptr; }
    void showSettings(PreferencesSection section, bool addCalendarLink);
    void showAbout();
    // A later start of the application (which the single-instance guard ends) asks for the meeting
    // list: shown in its window while the status item has no place on screen, since nothing else
    // then leads to it; otherwise the status item is there and nothing changes.
    void showMeetingListForLaterStart();
    // The popover, the detached list and the application's windows, made by `start()`.
    StatusItemWindows* windows() const { return windows_.get(); }

    // Meeting actions.

    // Opens the meeting's link as the settings say for its platform. On success the meeting is
    // finished as joined, the join is counted, its cards close and the pill shows "Joined". True
    // when the link was handed on; a meeting without a link or a failed open changes nothing.
    bool join(const Meeting& meeting, bool automatically);
    // Joins today's joinable meeting, else the next one with a link; nothing when there is none.
    void joinNextMeeting();
    // Starts a new meeting on the service the settings name, else the most used one.
    void createMeeting();
    // Opens the service's new-meeting page (the custom address as the user's own, in any scheme);
    // the settings when a custom service has no usable address. A start is counted for the ranking.
    void createMeeting(CreateMeetingService service);
    // Opens a link as the settings say for the platform it belongs to; records nothing.
    void openMeetingURL(const Url& url);
    // Opens a bookmark's link, trimmed of blanks and line breaks, as the user's own address; a
    // bookmark whose text is no link does nothing.
    void openBookmark(const MeetingBookmark& bookmark);
    // Opens the first meeting or web link in the clipboard's text; beeps when there is none.
    void openClipboardLink();
    // Hides the meeting: closes its detail and cards and refreshes without it.
    void dismissMeeting(const Meeting& meeting);
    // Forgets hidden meetings that started before the list's window of past days.
    void pruneDismissedMeetings(Instant now);
    // Joins a meeting at its start when the settings ask for that, never the same meeting twice.
    void reconcileAutoJoin(Instant now);

    // Reminder side.

    // Brings back the reminder states and card keys saved before; what happened since wins.
    void restoreNotificationState();
    // Saves the reminder states and card keys, once a settings file put back since has been taken
    // up with its own; a failure is logged once for each cause.
    void persistNotificationState();
    // A card's main button: join, or the detail when the meeting has no link.
    void handleNotificationPrimaryAction(const NotificationPanelKind& kind);
    void openDetailFromNotification(const Meeting& meeting);
    void snoozeNotification(const Meeting& meeting, int minutes, Instant now);
    void applyReminderEvent(const MeetingReminderEvent& event, const Meeting& meeting);

    const MenuBarJoinPill& statusJoinPill() const { return statusJoinPill_; }
    const std::optional<Meeting>& statusJoinMeeting() const { return statusJoinMeeting_; }
    const std::function<void()>& checkForUpdates() const { return checkForUpdates_; }
    const MeetingReminderBook& reminders() const { return reminders_; }
    ReminderCardPresenting* reminderCardPresenter() const { return reminderCards_.get(); }
    // The meeting detail's presenter, made by `start()`.
    MeetingPresenter* meetingPresenter() const { return meetingPresenter_.get(); }
    // Where the status item is, as far as its host tells, else the end of the panel.
    std::optional<QRect> statusItemAnchor() const;

private:
    // What the title depends on among the settings, besides the snapshot.
    struct MenuBarTitleInputs {
        MenuBarSettings menuBar;
        bool redactTitles = false;
        friend bool operator==(const MenuBarTitleInputs&, const MenuBarTitleInputs&) = default;
    };

    // Auto-join, reminders and the status item on the meetings in hand, while a full refresh's read
    // is slow; nothing more once `readDone` (the read answered meanwhile, and the refresh runs them).
    QCoro::Task<> goOnWithMeetingsInHand(std::shared_ptr<const bool> readDone);
    // What goes by the time, on the loaded snapshot: auto-join, the reminder pass and the status
    // item, each at the time read anew.
    QCoro::Task<> joinRemindAndShowTitle();
    void scheduleMinuteTimer();
    void observeSystemChanges();
    void observeMenuBarTitleInputs();
    void observeSettingsReadAgain();
    void systemChanged(SystemChange change);
    ReminderCardCallbacks makeReminderCardCallbacks();
    MeetingListActions makeMeetingListActions();
    QTimeZone displayTimeZone() const;
    // Each time the status item finds no place the list opens in its window, taking the keyboard only
    // while the launch asks for it; the first time in a run the user is also told why, in a notice
    // that is withdrawn once the item has a place.
    void statusItemFoundNoPlace();
    void statusItemFoundPlace();
    static QString noPlaceNoticeTitle();

    const FileLogger log_{LogCategory::statusItem};
    // Why the reminder states could not be saved, each said once this run.
    QSet<QString> unsavedStateCauses_;
    AppContainer& container_;
    const std::function<void()> checkForUpdates_;
    KeyValueStore& notificationStateDefaults_;
    Views views_;
    Environment env_;
    ViewClock& clock_;
    std::unique_ptr<ReminderCardPresenting> reminderCards_;
    NotificationDeduper inAppNotificationDeduper_{86'400, 512};
    MeetingReminderBook reminders_;
    std::unique_ptr<ReminderPass> reminderPass_;
    MinuteTimer refreshTimer_;
    RefreshCoalescer refreshCoalescer_;
    std::optional<MenuBarTitleInputs> titleInputs_;
    std::unique_ptr<StatusItemWindows> windows_;
    std::unique_ptr<MeetingPresenter> meetingPresenter_;
    MenuBarJoinPill statusJoinPill_ = MenuBarJoinPill::hidden();
    std::optional<Meeting> statusJoinMeeting_;
    CalendarLinkRefresher* calendarLinkRefresher_ = nullptr;
    bool started_ = false;
    bool toldNoPlace_ = false;
    // The launch asks for the list until it has opened once or the status item has kept a place for
    // `launchPlaceSettlesMSecs`: after that, losing the place is none of the user's doing.
    bool launchAsksForList_ = true;
    ViewClock::Timer placeSettling_;
    bool noPlaceNoticeShown_ = false;
};

} // namespace vantory
