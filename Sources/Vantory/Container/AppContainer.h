#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"
#include "LauncherCore/Calendars/CalendarAccessController.h"
#include "LauncherCore/Calendars/CalendarProviding.h"
#include "LauncherCore/Launching/MeetingAppAvailability.h"
#include "LauncherCore/Launching/MeetingJoinHistoryModel.h"
#include "LauncherCore/Launching/MeetingLauncher.h"
#include "LauncherCore/Launching/MeetingPlatformUsageModel.h"
#include "LauncherCore/Launching/WorkspaceOpening.h"
#include "LauncherCore/Panel/MeetingListViewModel.h"
#include "LauncherCore/Reminders/NotificationScheduling.h"
#include "LauncherCore/Repository/MeetingRepository.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/Container/CalendarLinkList.h"

#include <QObject>

#include <memory>
#include <optional>

namespace vantory {

class CalendarLinkFeedStore;

// The composition root: builds every store and service of the application once, at launch, and
// owns them for the life of the process. Everything else reaches them through it. GUI thread,
// except the enabled-link list, which the calendar-link provider reads from its own tasks.
class AppContainer : public QObject {
    Q_OBJECT
public:
    static constexpr const char16_t* bundleIdentifier = u"com.vantory.app";

    // What the container is made of, in the order they are built; `makeDefault` builds the
    // application's, tests bring fakes. The later ones may hold references to the earlier ones.
    struct Parts {
        // The one key-value store of the process: every store below that persists keeps its key
        // in this one file.
        std::unique_ptr<KeyValueStore> defaults;
        std::unique_ptr<SettingsStore> settingsStore;
        std::unique_ptr<CalendarAccessController> calendarAccess;
        // The system calendar store's provider (its access is `calendarAccess`).
        std::shared_ptr<CalendarProviding> calendarService;
        // The enabled calendar links the calendar-link provider reads; made when not given.
        std::shared_ptr<CalendarLinkList> calendarLinks;
        // The calendar links' addresses in the keyring, and their feeds; none: the links are only
        // listed (the settings then clean nothing up and refresh nothing).
        std::shared_ptr<CalendarLinkSecretStoring> calendarLinkSecrets;
        std::shared_ptr<CalendarLinkFeedStore> calendarLinkStore;
        // What meetings and calendar lists are read from: the system calendars and, once the
        // calendar-link provider exists, the calendar links beside them.
        std::shared_ptr<CalendarProviding> calendarProvider;
        std::shared_ptr<MeetingRepository> meetingRepository;
        std::unique_ptr<WorkspaceOpening> workspace;
        std::unique_ptr<MeetingLauncher> meetingLauncher;
        std::unique_ptr<NotificationScheduling> notificationScheduler;
        std::unique_ptr<MeetingListViewModel> meetingListViewModel;
        std::unique_ptr<MeetingPlatformUsageModel> platformUsage;
        std::unique_ptr<MeetingJoinHistoryModel> joinHistory;
    };

    // Takes every part and starts the subscription that keeps the enabled-link list current.
    explicit AppContainer(Parts parts, QObject* parent = nullptr);
    // Stops the calendar-link clean-up's passes and the subscription, then the calendar stores'
    // threads, before any part goes.
    ~AppContainer() override;

    // The application's container on the user's files, the system calendar store, the desktop's
    // launcher and notification server. Never fails: unreadable settings fall back to the defaults.
    // Made by the one running copy, once it holds the single-instance lock: it removes what
    // writes of its files cut off in an earlier run left behind.
    static std::unique_ptr<AppContainer> makeDefault();

    // Rewrites the stored per-platform open behaviour against the meeting apps installed now,
    // saving only when that changes it; a failed save is dropped and launch goes on. When the
    // installed apps cannot be read, nothing changes.
    static void refreshMeetingAppAvailability(SettingsStore& settingsStore,
                                              const MeetingAppAvailability::ApplicationLookup& isInstalled);
    // The links whose calendar is not disabled, in their stored order.
    static QList<CalendarLink> enabledCalendarLinks(const VantorySettings& settings);
    // Where the downloaded feeds are kept: $XDG_CACHE_HOME/Vantory/CalendarLinks/com.vantory.app.
    // Not created here: the feed store makes it, private to the user. Nothing when the system
    // names no cache folder (the feeds then keep no cache; never a shared temporary folder).
    static std::optional<QString> calendarLinkCacheDirectory();

    KeyValueStore& defaults() const { return *parts_.defaults; }
    SettingsStore& settingsStore() const { return *parts_.settingsStore; }
    CalendarAccessController& calendarAccess() const { return *parts_.calendarAccess; }
    const std::shared_ptr<CalendarProviding>& calendarService() const { return parts_.calendarService; }
    const std::shared_ptr<CalendarProviding>& calendarProvider() const { return parts_.calendarProvider; }
    const std::shared_ptr<CalendarLinkSecretStoring>& calendarLinkSecrets() const { return parts_.calendarLinkSecrets; }
    const std::shared_ptr<CalendarLinkFeedStore>& calendarLinkStore() const { return parts_.calendarLinkStore; }
    MeetingRepository& meetingRepository() const { return *parts_.meetingRepository; }
    MeetingLauncher& meetingLauncher() const { return *parts_.meetingLauncher; }
    NotificationScheduling& notificationScheduler() const { return *parts_.notificationScheduler; }
    MeetingListViewModel& meetingListViewModel() const { return *parts_.meetingListViewModel; }
    MeetingPlatformUsageModel& platformUsage() const { return *parts_.platformUsage; }
    MeetingJoinHistoryModel& joinHistory() const { return *parts_.joinHistory; }
    HotkeyRegistrationModel& hotkeyRegistrations() const { return *hotkeyRegistrations_; }
    // Shared with the calendar-link provider, which may read it from any thread.
    const std::shared_ptr<CalendarLinkList>& calendarLinks() const { return parts_.calendarLinks; }

    // Whether the user closed the meeting list's calendar-access hint; kept in memory only, so
    // the hint returns at the next launch.
    bool isCalendarAccessHintDismissed() const { return calendarAccessHintDismissed_; }
    void setCalendarAccessHintDismissed(bool dismissed);

Q_SIGNALS:
    void calendarAccessHintDismissedChanged(bool dismissed);

private:
    Parts parts_;
    std::unique_ptr<HotkeyRegistrationModel> hotkeyRegistrations_;
    // Keeps the enabled-link list current; cut first when the container is torn down.
    QMetaObject::Connection settingsSubscription_;
    std::optional<QList<CalendarLink>> lastEnabledLinks_;
    bool calendarAccessHintDismissed_ = false;
};

} // namespace vantory
