#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/MenuBar/MenuBarJoinPill.h"
#include "SharedCore/FileLogger.h"
#include "SharedCore/Instant.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/MenuBar/MeetingListActions.h"
#include "Vantory/MenuBar/MeetingListWindow.h"
#include "Vantory/MenuBar/StatusItemPresenting.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace vantory {

class AppContainer;

// The application's hub on the GUI thread: keeps the status item and the windows that open from
// it current, runs the full refresh, and carries out the meeting actions. The views plug in
// through narrow interfaces (Views); what is not plugged in is simply not shown.
class StatusItemController : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Instant()>;

    // The views the controller drives. Any of them may be missing.
    struct Views {
        std::unique_ptr<StatusItemPresenting> statusItem;
        // The meeting list's content; a plain placeholder while none is given.
        MeetingListContentFactory meetingListContent;
    };

    // Shows, registers and starts nothing. `checkForUpdates` empty: no update action.
    // `notificationStateDefaults` is where the reminder states are kept; both it and the container
    // must outlive the controller.
    StatusItemController(AppContainer& container, std::function<void()> checkForUpdates,
                         KeyValueStore& notificationStateDefaults, Views views, Clock clock = &Instant::now,
                         QObject* parent = nullptr);
    ~StatusItemController() override;

    // Once: the status item, then a first full refresh, and a title at once from what is loaded.
    void start();
    // At quit: stops the timer, the pending refresh and the observers. Windows stay as they are.
    void stop();

    // The full refresh: the meeting list's snapshot, the platform usage, auto-join, reminders and
    // the status item, in this order; each step reads the time anew.
    QCoro::Task<> refreshMeetingsStatusAndNotifications();
    // Starts a full refresh and returns.
    void refresh();
    // Recomputes the status item's meeting, pill and title from the loaded snapshot.
    void refreshStatusTitle(Instant now);

    // Opens the meeting list in the test window of automated runs, or closes it when shown.
    void toggleTestWindow();
    MeetingListWindow* testWindow() const { return uiTestWindow_; }

    // Forgets hidden meetings that started before the list's window of past days.
    void pruneDismissedMeetings(Instant now);

    const MenuBarJoinPill& statusJoinPill() const { return statusJoinPill_; }
    const std::optional<Meeting>& statusJoinMeeting() const { return statusJoinMeeting_; }
    const std::function<void()>& checkForUpdates() const { return checkForUpdates_; }

private:
    MeetingListActions makeMeetingListActions();
    MeetingListWindow* makeDetachedMeetingWindow();

    const FileLogger log_{LogCategory::statusItem};
    AppContainer& container_;
    const std::function<void()> checkForUpdates_;
    KeyValueStore& notificationStateDefaults_;
    Views views_;
    Clock clock_;
    QPointer<MeetingListWindow> uiTestWindow_;
    MenuBarJoinPill statusJoinPill_ = MenuBarJoinPill::hidden();
    std::optional<Meeting> statusJoinMeeting_;
    bool started_ = false;
};

} // namespace vantory
