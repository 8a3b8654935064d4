#include "Vantory/Container/AppContainer.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "LauncherCore/CalendarLinks/Feeds/CompositeCalendarProvider.h"
#include "LauncherCore/CalendarLinks/Feeds/ICSCalendarService.h"
#include "Platform/DBus/UserNotificationScheduler.h"
#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsCalendarAccessEnvironment.h"
#include "Platform/Eds/EdsEventStore.h"
#include "Platform/Gio/GioWorkspace.h"
#include "Platform/Gio/WorkspaceOpener.h"
#include "Platform/Secret/KeychainCalendarLinkSecretStore.h"
#include "SettingsCore/Record/LauncherSettings.h"
#include "SharedCore/FileLogger.h"

#include <QApplication>
#include <QDBusConnection>
#include <QStandardPaths>

namespace vantory {

namespace {

const FileLogger logger(LogCategory::settings);

} // namespace

AppContainer::AppContainer(Parts parts, QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      hotkeyRegistrations_(std::make_unique<HotkeyRegistrationModel>())
{
    if (!parts_.calendarLinks)
        parts_.calendarLinks =
            std::make_shared<CalendarLinkList>(enabledCalendarLinks(parts_.settingsStore->settings()));
    // Delivers the current settings at once; afterwards the list is written only when the set or
    // order of enabled links changes, not at every save.
    settingsSubscription_ = parts_.settingsStore->subscribe(this, [this](const VantorySettings& settings) {
        QList<CalendarLink> links = enabledCalendarLinks(settings);
        if (lastEnabledLinks_ == links)
            return;
        lastEnabledLinks_ = links;
        parts_.calendarLinks->setLinks(std::move(links));
    });
}

AppContainer::~AppContainer()
{
    // The calendar store's registry turns the main loop while it is released: nothing of ours may
    // run then. No clean-up pass goes on, and no settings announced reach the enabled-link list.
    if (parts_.calendarLinkStore)
        CalendarLinkCleanup::stop(*parts_.calendarLinkStore);
    disconnect(settingsSubscription_);
    // The stores' threads end before any part goes, and whatever still holds a store: a refresh
    // under way at quit is never resumed, and it holds what it called.
    if (parts_.calendarService)
        parts_.calendarService->stop();
    if (parts_.calendarLinkStore)
        parts_.calendarLinkStore->stop();
}

std::unique_ptr<AppContainer> AppContainer::makeDefault()
{
    Parts parts;
    parts.defaults = std::make_unique<KeyValueStore>(KeyValueStore::defaultFilePath());
    // This is the one running copy (it holds the single-instance lock): no other write is under way.
    parts.defaults->removeLeftovers();
    parts.settingsStore = std::make_unique<SettingsStore>(*parts.defaults);
    refreshMeetingAppAvailability(*parts.settingsStore, &GioWorkspace::isInstalled);

    const auto eventStore = std::make_shared<EdsEventStore>();
    parts.calendarAccess =
        std::make_unique<CalendarAccessController>(std::make_shared<EdsCalendarAccessEnvironment>(eventStore));
    parts.calendarService = std::make_shared<CalendarService>(eventStore, parts.calendarAccess.get());

    // Calendar links: the keyring store of their addresses, the feed store on
    // calendarLinkCacheDirectory() (its requests give up after 30 s without data and 60 s in all)
    // and the calendar-link provider, which reads `parts.calendarLinks`. Meetings come from the
    // system calendars and the links together. The feed refresher that downloads the links comes
    // later; until then the links show what their cache holds.
    parts.calendarLinks = std::make_shared<CalendarLinkList>(enabledCalendarLinks(parts.settingsStore->settings()));
    FeedStoreOptions feedOptions;
    feedOptions.cacheDirectory = calendarLinkCacheDirectory();
    parts.calendarLinkSecrets =
        std::make_shared<KeychainCalendarLinkSecretStore>(KeychainCalendarLinkSecretStore::applicationService());
    feedOptions.secrets = parts.calendarLinkSecrets;
    auto feedStore = std::make_shared<CalendarLinkFeedStore>(std::move(feedOptions));
    parts.calendarLinkStore = feedStore;
    auto linkProvider = std::make_shared<ICSCalendarService>(
        feedStore, [links = parts.calendarLinks] { return links->links(); }, &currentSystemTimeZone, &Instant::now);
    parts.calendarProvider = std::make_shared<CompositeCalendarProvider>(parts.calendarService, linkProvider);

    parts.meetingRepository = std::make_shared<MeetingRepository>(parts.calendarProvider);
    parts.workspace = std::make_unique<WorkspaceOpener>(GioWorkspace::operations([] { QApplication::beep(); }));
    parts.meetingLauncher = std::make_unique<MeetingLauncher>(*parts.workspace);
    parts.notificationScheduler = std::make_unique<UserNotificationScheduler>(QDBusConnection::sessionBus());
    SettingsStore* settingsStore = parts.settingsStore.get();
    parts.meetingListViewModel = std::make_unique<MeetingListViewModel>(
        parts.meetingRepository, [settingsStore] { return LauncherSettings(settingsStore->settings()); });
    parts.platformUsage = std::make_unique<MeetingPlatformUsageModel>(*parts.defaults);
    parts.joinHistory = std::make_unique<MeetingJoinHistoryModel>(*parts.defaults, Instant::now());
    return std::make_unique<AppContainer>(std::move(parts));
}

void AppContainer::refreshMeetingAppAvailability(SettingsStore& settingsStore,
                                                 const MeetingAppAvailability::ApplicationLookup& isInstalled)
{
    const std::optional<QSet<QString>> installed = MeetingAppAvailability::installedNativeBundleIDs(isInstalled);
    if (!installed) {
        // An app the folders would show may well be there: the stored choices stay as they are.
        logger.notice(QStringLiteral("installed meeting apps could not be read; the open behaviour stays as saved"));
        return;
    }
    if (settingsStore.settings().meetingApps
        == MeetingAppAvailability::normalizedSettings(settingsStore.settings().meetingApps, *installed))
        return;
    // Made on the record the update finds, which is not the one read above when settings out of
    // reach at launch have come back since. A failed save leaves the stored settings as they were;
    // the launcher still works with them.
    [[maybe_unused]] const auto error = settingsStore.update([&](VantorySettings& settings) {
        settings.meetingApps = MeetingAppAvailability::normalizedSettings(settings.meetingApps, *installed);
    });
}

QList<CalendarLink> AppContainer::enabledCalendarLinks(const VantorySettings& settings)
{
    QList<CalendarLink> links;
    for (const CalendarLink& link : settings.calendars.calendarLinks)
        if (settings.calendars.isCalendarLinkEnabled(link.calendarID()))
            links.append(link);
    return links;
}

std::optional<QString> AppContainer::calendarLinkCacheDirectory()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return std::nullopt;
    return cache + QStringLiteral("/Vantory/CalendarLinks/") + QString::fromUtf16(bundleIdentifier);
}

void AppContainer::setCalendarAccessHintDismissed(bool dismissed)
{
    if (calendarAccessHintDismissed_ == dismissed)
        return;
    calendarAccessHintDismissed_ = dismissed;
    Q_EMIT calendarAccessHintDismissedChanged(dismissed);
}

} // namespace vantory
