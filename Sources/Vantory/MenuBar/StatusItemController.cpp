#include "Vantory/MenuBar/StatusItemController.h"

#include "LauncherCore/Meetings/MeetingOccurrenceID.h"
#include "LauncherCore/Meetings/MeetingPhaseThresholds.h"
#include "LauncherCore/MenuBar/MenuBarMeetingSelector.h"
#include "Vantory/Container/AppContainer.h"
#include "Vantory/MenuBar/MeetingListWindow.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

namespace vantory {

StatusItemController::StatusItemController(AppContainer& container, std::function<void()> checkForUpdates,
                                           KeyValueStore& notificationStateDefaults, Views views, Clock clock,
                                           QObject* parent)
    : QObject(parent),
      container_(container),
      checkForUpdates_(std::move(checkForUpdates)),
      notificationStateDefaults_(notificationStateDefaults),
      views_(std::move(views)),
      clock_(std::move(clock))
{
}

StatusItemController::~StatusItemController()
{
    delete uiTestWindow_.data();
}

void StatusItemController::start()
{
    if (started_)
        return;
    started_ = true;
    if (views_.statusItem) {
        QPointer<StatusItemController> self(this);
        const auto weakly = [self](void (StatusItemController::*action)()) {
            return [self, action] {
                if (self)
                    (self.data()->*action)();
            };
        };
        views_.statusItem->install({
            .togglePopover = {},
            .joinShownMeeting = {},
            .refresh = weakly(&StatusItemController::refresh),
            .showSettings = {},
            .showAbout = {},
            .checkForUpdates = checkForUpdates_,
            .quit = [] { QCoreApplication::quit(); },
        });
    }
    refresh();
    refreshStatusTitle(clock_());
}

void StatusItemController::stop()
{
    started_ = false;
}

QCoro::Task<> StatusItemController::refreshMeetingsStatusAndNotifications()
{
    QPointer<StatusItemController> self(this);
    MeetingListViewModel& viewModel = container_.meetingListViewModel();
    auto refreshing = viewModel.refresh();
    co_await refreshing;
    if (!self)
        co_return;
    container_.platformUsage().record(viewModel.allSnapshotMeetings(), clock_());
    refreshStatusTitle(clock_());
}

void StatusItemController::refresh()
{
    refreshMeetingsStatusAndNotifications();
}

void StatusItemController::refreshStatusTitle(Instant now)
{
    const VantorySettings& settings = container_.settingsStore().settings();
    const QTimeZone zone = settings.general.resolvedTimeZone();
    const QList<Meeting>& candidates = container_.meetingListViewModel().snapshot().todayUpcoming;
    const std::optional<MenuBarSelection> selection =
        MenuBarMeetingSelector::selection(candidates, now, MeetingPhaseThresholds::standard);
    const bool showsTitle = settings.general.showCountdownInMenuBar;
    const bool showsJoin = settings.menuBar.showJoinButton;
    statusJoinPill_ = MenuBarJoinPill(selection, showsTitle && showsJoin, MeetingReminderBook());
    statusJoinMeeting_ = statusJoinPill_.isVisible() && selection ? std::optional(selection->meeting) : std::nullopt;
    if (views_.statusItem)
        views_.statusItem->show({now, zone, selection ? std::optional(selection->meeting) : std::nullopt, showsTitle,
                                 statusJoinPill_});
}

void StatusItemController::toggleTestWindow()
{
    if (uiTestWindow_ && uiTestWindow_->isVisible()) {
        uiTestWindow_->close();
        return;
    }
    refresh();
    MeetingListWindow* window = makeDetachedMeetingWindow();
    window->setWindowTitle(QStringLiteral("Vantory UI Test"));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    connect(window, &MeetingListWindow::closed, this, [this](MeetingListWindow* closed) {
        if (uiTestWindow_ == closed)
            uiTestWindow_ = nullptr;
        closed->deleteLater();
    });
    delete uiTestWindow_.data();
    uiTestWindow_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}

void StatusItemController::pruneDismissedMeetings(Instant now)
{
    const VantorySettings& settings = container_.settingsStore().settings();
    if (settings.dismissedMeetingIDs.isEmpty())
        return;
    // The system's own calendar day, not the display zone: the list's window is counted in it.
    const QTimeZone zone = currentSystemTimeZone();
    const Instant cutOff = Instant::fromDateTime(
        now.toDateTime(zone).date().addDays(-settings.general.daysBack).startOfDay(zone));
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

MeetingListActions StatusItemController::makeMeetingListActions()
{
    QPointer<StatusItemController> self(this);
    MeetingListActions actions;
    actions.onRefresh = [self] {
        if (self)
            self->refresh();
    };
    actions.onCheckForUpdates = checkForUpdates_;
    actions.onQuit = [] { QCoreApplication::quit(); };
    return actions;
}

MeetingListWindow* StatusItemController::makeDetachedMeetingWindow()
{
    QWidget* content = views_.meetingListContent ? views_.meetingListContent(makeMeetingListActions(), true) : nullptr;
    if (!content) {
        // Until the meeting list view is plugged in.
        auto* placeholder = new QLabel(QStringLiteral("Vantory"));
        placeholder->setTextFormat(Qt::PlainText);
        placeholder->setAlignment(Qt::AlignCenter);
        content = placeholder;
    }
    return new MeetingListWindow(content, QStringLiteral("Vantory"));
}

} // namespace vantory
