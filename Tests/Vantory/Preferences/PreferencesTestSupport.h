#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"
#include "LauncherCore/Calendars/CalendarAccessEnvironment.h"
#include "LauncherCore/Calendars/CalendarProviding.h"
#include "SettingsCore/Storage/SettingsJson.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/Preferences/PreferencesController.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

namespace vantory {

// A record in a failed check, as the settings file holds it.
inline void PrintTo(const VantorySettings& settings, std::ostream* os)
{
    *os << SettingsJson::encode(settings).toStdString();
}

} // namespace vantory

#include <cstdio>

namespace vantory::test {

// Runs the event loop until `condition` holds; false when it still does not after twenty seconds.
inline bool waitFor(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20'000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// Puts a settings file holding `record` in place from outside, as a user restoring a back-up does.
inline void putInPlace(const QString& path, const VantorySettings& record)
{
    const QByteArray bytes = QJsonDocument(QJsonObject{{QString::fromUtf16(SettingsStore::defaultKey),
                                                        KeyValueStore::storedForm(SettingsJson::encode(record))}})
                                 .toJson();
    QFile file(path + QStringLiteral(".restored"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()), 0);
}

// The desktop's calendar store with full access given.
class GrantedAccess final : public CalendarAccessEnvironment {
public:
    CalendarAccess currentAccess() const override { return CalendarAccess::granted; }
    QCoro::Task<bool> requestFullAccess() override { co_return true; }
    ActivationPolicy activationPolicy() const override { return ActivationPolicy::accessory; }
    void setActivationPolicy(ActivationPolicy, bool) override { }
};

// Two system calendars in one source, one in another.
class TwoSources final : public CalendarProviding {
public:
    QCoro::Task<CalendarAccess> requestAccessIfNeeded() override { co_return CalendarAccess::granted; }
    QList<CalendarDescriptor> availableCalendars() override { return {}; }
    QList<CalendarSourceDescriptor> calendarsBySource() override
    {
        return {
            {QStringLiteral("Personal"),
             {{QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("Personal"), QStringLiteral("#0A84FF")},
              {QStringLiteral("family"), QStringLiteral("Family"), QStringLiteral("Personal"),
               QStringLiteral("#FF9500")}}},
            {QStringLiteral("Work"),
             {{QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("Work"), QStringLiteral("#34C759")}}}};
    }
    QCoro::Task<CalendarFetchResult> fetchMeetings(qint64, qint64, bool, bool, bool, QSet<QString>) override
    {
        co_return CalendarFetchResult{};
    }
};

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
        options.cacheDirectory = cacheFolder();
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

    QString cacheFolder() const { return dir.filePath(QStringLiteral("cache")); }

    // What a subscribed link leaves: its address in the keyring and its downloaded feed.
    ::testing::AssertionResult addLinkTraces(const QList<Uuid>& ids)
    {
        if (::testing::AssertionResult stored = addAddresses(ids); !stored)
            return stored;
        return addFeeds(ids);
    }
    ::testing::AssertionResult addAddresses(const QList<Uuid>& ids)
    {
        for (const Uuid& id : ids)
            if (secrets->setURL(*Url::parse(QStringLiteral("https://example.com/") + id.text()), id))
                return ::testing::AssertionFailure() << "the address was not stored";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult addFeeds(const QList<Uuid>& ids)
    {
        QDir().mkpath(cacheFolder());
        for (const Uuid& id : ids) {
            QFile feed(cacheFolder() + u'/' + id.text() + QStringLiteral(".ics"));
            if (!feed.open(QIODevice::WriteOnly) || feed.write("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n") <= 0)
                return ::testing::AssertionFailure() << "the feed was not written";
        }
        return ::testing::AssertionSuccess();
    }
    // The links whose address the keyring holds, and those with a downloaded feed.
    QSet<Uuid> linksInKeyring() const { return secrets->allIDs().ids; }
    QSet<Uuid> linksInCache() const
    {
        QSet<Uuid> ids;
        for (const QString& name : QDir(cacheFolder()).entryList({QStringLiteral("*.ics")}, QDir::Files))
            if (const std::optional<Uuid> id = Uuid::parse(name.chopped(4)))
                ids.insert(*id);
        return ids;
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
