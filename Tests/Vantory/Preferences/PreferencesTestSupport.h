#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/Preferences/PreferencesController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vantory::test {

// Runs the event loop until `condition` holds; false when it still does not after twenty seconds.
inline bool waitFor(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20'000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// A settings file in a folder of its own, its store, a feed store on a throw-away cache and link
// addresses in memory: what a preferences window is made with, minus the desktop.
class PreferencesWorld {
public:
    PreferencesWorld()
        : settingsFolder(dir.filePath(QStringLiteral("config/Vantory"))),
          settingsPath(settingsFolder + QStringLiteral("/defaults.json"))
    {
        secrets = std::make_shared<InMemoryCalendarLinkSecretStore>();
        FeedStoreOptions options;
        options.cacheDirectory = dir.filePath(QStringLiteral("cache"));
        options.secrets = secrets;
        options.log = [](const QString&) {};
        feedStore = std::make_unique<CalendarLinkFeedStore>(options);
        openStore();
    }

    // A store reading the settings file afresh, as a new launch would.
    void openStore(const std::optional<VantorySettings>& initial = std::nullopt)
    {
        settingsStore.reset();
        defaults = std::make_unique<KeyValueStore>(settingsPath);
        settingsStore = std::make_unique<SettingsStore>(*defaults);
        if (initial) {
            [[maybe_unused]] const auto error = settingsStore->save(*initial);
        }
    }

    PreferencesController::Services services()
    {
        PreferencesController::Services services;
        services.settingsStore = settingsStore.get();
        services.calendarLinkStore = feedStore.get();
        services.calendarLinkSecrets = secrets;
        services.onSettingsChanged = [this] { ++settingsChangedCalls; };
        services.cleanupLog = [](const QString&) {};
        return services;
    }

    QByteArray settingsBytes() const
    {
        QFile file(settingsPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    const QString settingsFolder;
    const QString settingsPath;
    std::shared_ptr<InMemoryCalendarLinkSecretStore> secrets;
    std::unique_ptr<CalendarLinkFeedStore> feedStore;
    std::unique_ptr<KeyValueStore> defaults;
    std::unique_ptr<SettingsStore> settingsStore;
    int settingsChangedCalls = 0;
};

} // namespace vantory::test
