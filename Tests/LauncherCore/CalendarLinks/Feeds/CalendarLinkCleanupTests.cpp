#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"

#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"
#include "LauncherCore/CalendarLinks/Feeds/KeychainStatus.h"
#include "SettingsCore/Storage/SettingsJson.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"

#include "TestSupport/CalendarLinkSecretPrinters.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

#include <stdio.h>

namespace vantory {
namespace {

// Runs the event loop until `done` holds; fails the test after ten seconds instead of hanging.
template <typename Condition> bool spinUntil(Condition done)
{
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

bool finish(const QFuture<void>& future)
{
    return spinUntil([&] { return future.isFinished(); });
}

// The feed store's side: the links it holds files for, and the ones it was told to remove.
class FakeFeedCache final : public CalendarLinkCacheCleaning {
public:
    QSet<Uuid> known;
    QList<Uuid> removed;
    // Runs inside a removal, before it ends.
    std::function<void(const Uuid&)> duringRemoval;

    QCoro::Task<QSet<Uuid>> knownIDs() override
    {
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        co_return QSet<Uuid>(known);
    }
    QCoro::Task<> remove(Uuid id) override
    {
        if (duringRemoval)
            duringRemoval(id);
        removed.append(id);
        known.remove(id);
        co_return;
    }
};

// An in-memory store whose listing can be held on its worker thread and whose removals can fail
// with a given error.
class ScriptedSecretStore final : public CalendarLinkSecretStoring {
public:
    InMemoryCalendarLinkSecretStore inner;
    std::atomic<int> listings = 0;
    std::atomic<int> removals = 0;
    std::atomic<bool> holdListing = false;
    std::atomic<bool> inListing = false;
    QSemaphore releaseListing;
    std::optional<CalendarLinkSecretError> listingFails;
    QHash<Uuid, CalendarLinkSecretError> removalFails;
    // Runs on the worker thread inside a removal, before it returns.
    std::function<void(const Uuid&)> duringRemoval;

    void store(const Uuid& id)
    {
        (void)inner.setURL(*Url::parse(QStringLiteral("https://example.com/") + id.text()), id);
    }
    QSet<Uuid> stored() { return inner.allIDs().ids; }

    std::optional<Url> url(const Uuid& id) override { return inner.url(id); }
    std::optional<CalendarLinkSecretError> setURL(const Url& url, const Uuid& id) override
    {
        return inner.setURL(url, id);
    }
    std::optional<CalendarLinkSecretError> removeURL(const Uuid& id) override
    {
        ++removals;
        if (duringRemoval)
            duringRemoval(id);
        if (const auto found = removalFails.constFind(id); found != removalFails.cend())
            return *found;
        return inner.removeURL(id);
    }
    CalendarLinkSecretIDs allIDs() override
    {
        ++listings;
        if (holdListing) {
            inListing = true;
            releaseListing.acquire();
            inListing = false;
        }
        if (listingFails)
            return {{}, *listingFails};
        return inner.allIDs();
    }
};

Uuid id(int n)
{
    return *Uuid::parse(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

class CalendarLinkCleanupTests : public ::testing::Test {
protected:
    // A record of the user's: defaults standing in for none would keep every link.
    void SetUp() override { ASSERT_EQ(settings.save(VantorySettings::defaults()), std::nullopt); }

    QTemporaryDir dir;
    KeyValueStore defaults{dir.path() + QStringLiteral("/defaults.json")};
    SettingsStore settings{defaults};
    FakeFeedCache cache;
    std::shared_ptr<ScriptedSecretStore> secrets = std::make_shared<ScriptedSecretStore>();
    QStringList logged;

    CalendarLinkCleanup::LogFunction log()
    {
        return [this](const QString& message) { logged.append(message); };
    }
    static CalendarLinkCleanup::KeepFunction keeping(QSet<Uuid> ids)
    {
        return [ids] {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            return ids;
        };
    }
    QFuture<void> reconcile(QSet<Uuid> keep)
    {
        return CalendarLinkCleanup::reconcile(keeping(std::move(keep)), secrets, cache, settings, log());
    }
    void saveLinks(const QList<Uuid>& ids)
    {
        VantorySettings record = settings.settings();
        record.calendars.calendarLinks.clear();
        for (const Uuid& linkID : ids)
            record.calendars.calendarLinks.append(CalendarLink{linkID, QStringLiteral("Link"), std::nullopt});
        ASSERT_EQ(settings.save(record), std::nullopt);
    }
};

TEST_F(CalendarLinkCleanupTests, RemovesTheItemsAndCachedFilesOfLinksNoLongerKept)
{
    for (int n : {1, 2, 3})
        secrets->store(id(n));
    cache.known = {id(2), id(3), id(4)};
    ASSERT_TRUE(finish(reconcile({id(1), id(2)})));
    EXPECT_EQ(secrets->stored(), (QSet<Uuid>{id(1), id(2)}));
    EXPECT_EQ(cache.removed, (QList<Uuid>{id(3), id(4)}));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(CalendarLinkCleanupTests, ReconcileSavedKeepsTheLinksOfTheSettingsWhenThePassRuns)
{
    for (int n : {1, 2, 3})
        secrets->store(id(n));
    saveLinks({id(1)});
    const std::optional<QFuture<void>> pass = CalendarLinkCleanup::reconcileSaved(settings, secrets, cache, log());
    ASSERT_TRUE(pass);
    // Saved after the request, before the pass starts: the pass sees it.
    saveLinks({id(1), id(2)});
    ASSERT_TRUE(finish(*pass));
    EXPECT_EQ(secrets->stored(), (QSet<Uuid>{id(1), id(2)}));
}

TEST_F(CalendarLinkCleanupTests, SaveRunsTheBodyFirstAndRequestsNoPassWhenItFails)
{
    secrets->store(id(1));
    int bodies = 0;
    const auto failed = CalendarLinkCleanup::save(keeping({}), secrets, cache, settings, log(), [&] {
        ++bodies;
        return std::optional<QString>(QStringLiteral("The settings could not be saved."));
    });
    EXPECT_EQ(failed.error, QStringLiteral("The settings could not be saved."));
    ASSERT_TRUE(finish(failed.pass));
    EXPECT_EQ(secrets->listings, 0);
    EXPECT_TRUE(logged.isEmpty());

    const auto saved = CalendarLinkCleanup::save(keeping({}), secrets, cache, settings, log(), [&] {
        ++bodies;
        return std::optional<QString>();
    });
    EXPECT_EQ(saved.error, std::nullopt);
    ASSERT_TRUE(finish(saved.pass));
    EXPECT_EQ(bodies, 2);
    EXPECT_TRUE(secrets->stored().isEmpty());
}

TEST(CalendarLinkCleanup, NothingIsDeletedWhileTheStoredSettingsFailedToLoad)
{
    QTemporaryDir dir;
    KeyValueStore defaults(dir.path() + QStringLiteral("/defaults.json"));
    ASSERT_EQ(defaults.set(QString::fromUtf16(SettingsStore::defaultKey), 7.0), std::nullopt);
    SettingsStore settings(defaults);
    ASSERT_TRUE(settings.loadFailedToDecode());
    auto secrets = std::make_shared<ScriptedSecretStore>();
    secrets->store(id(1));
    FakeFeedCache cache;
    cache.known = {id(1)};
    QStringList logged;
    const auto log = [&](const QString& message) { logged.append(message); };
    const QString skip = QStringLiteral("Calendar link cleanup skipped: stored settings failed to load");

    EXPECT_FALSE(CalendarLinkCleanup::reconcileSaved(settings, secrets, cache, log).has_value());
    const QFuture<void> reconciled =
        CalendarLinkCleanup::reconcile([] { return QSet<Uuid>(); }, secrets, cache, settings, log);
    EXPECT_TRUE(reconciled.isFinished());
    const auto saved = CalendarLinkCleanup::save([] { return QSet<Uuid>(); }, secrets, cache, settings, log,
                                                 [] { return std::optional<QString>(); });
    EXPECT_TRUE(saved.pass.isFinished());
    QCoreApplication::processEvents();
    EXPECT_EQ(logged, (QStringList{skip, skip, skip}));
    EXPECT_EQ(secrets->listings, 0);
    EXPECT_EQ(secrets->stored(), QSet<Uuid>{id(1)});
    EXPECT_TRUE(cache.removed.isEmpty());
}

// Links 1, 2 and 3 with an address in the keyring and files in the cache.
void holdThreeLinks(ScriptedSecretStore& secrets, FakeFeedCache& cache)
{
    for (int n : {1, 2, 3}) {
        secrets.store(id(n));
        cache.known.insert(id(n));
    }
}

VantorySettings recordNaming(const QList<Uuid>& ids)
{
    VantorySettings record;
    for (const Uuid& linkID : ids)
        record.calendars.calendarLinks.append(CalendarLink{linkID, QStringLiteral("Link"), std::nullopt});
    return record;
}

// A settings file of its own, with links 1, 2 and 3 held in the keyring and the cache.
struct LinkOneNamedThreeHeld {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/defaults.json");
    KeyValueStore defaults{file};
    SettingsStore settings{defaults};
    std::shared_ptr<ScriptedSecretStore> secrets = std::make_shared<ScriptedSecretStore>();
    FakeFeedCache cache;

    LinkOneNamedThreeHeld() { holdThreeLinks(*secrets, cache); }
};

// Puts a settings file holding `record` in place as a user restoring a back-up does: a new file
// renamed over the old one.
bool putRecordInPlace(const QString& file, const VantorySettings& record)
{
    QFile restored(file + QStringLiteral(".restored"));
    const QJsonObject members{
        {QString::fromUtf16(SettingsStore::defaultKey), KeyValueStore::storedForm(SettingsJson::encode(record))}};
    return restored.open(QIODevice::WriteOnly) && restored.write(QJsonDocument(members).toJson()) > 0
           && restored.flush()
           && ::rename(QFile::encodeName(restored.fileName()).constData(), QFile::encodeName(file).constData()) == 0;
}

// A pass decides from the settings as stored. While the keyring answers, the settings file is
// replaced from outside (a back-up restored, a dotfiles checkout) or its folder goes out of reach:
// the pass takes the file up first, and never deletes the address or the cached files of a link
// the file names, nor anything while it cannot be read or reached.
TEST(CalendarLinkCleanup, APassDecidesFromTheSettingsAsStoredWhenTheyChangeOutside)
{
    const QString failedToLoad = QStringLiteral("Calendar link cleanup skipped: stored settings failed to load");
    const QString outOfReach = QStringLiteral("Calendar link cleanup skipped: stored settings cannot be reached");
    const struct {
        const char* name;
        // Done to the settings folder, "disk/Vantory" behind the link "cfg/Vantory", during the pass.
        std::function<bool(const QString& disk)> change;
        QSet<Uuid> kept; // in the keyring and the cache afterwards
        QStringList log;
    } cases[] = {
        {"replaced by a record naming other links",
         [&](const QString& disk) {
             return putRecordInPlace(disk + QStringLiteral("/Vantory/defaults.json"), recordNaming({id(2), id(3)}));
         },
         {id(2), id(3)},
         {}},
        {"replaced by a file that cannot be read",
         [](const QString& disk) {
             QFile file(disk + QStringLiteral("/Vantory/defaults.json"));
             return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("{\"cut off") > 0;
         },
         {id(1), id(2), id(3)},
         {failedToLoad}},
        {"out of reach",
         [](const QString& disk) { return QDir().rename(disk, disk + QStringLiteral(".off")); },
         {id(1), id(2), id(3)},
         {outOfReach}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString disk = dir.path() + QStringLiteral("/disk");
        ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/Vantory")) && QDir().mkpath(dir.path() + "/cfg"));
        ASSERT_TRUE(QFile::link(disk + QStringLiteral("/Vantory"), dir.path() + QStringLiteral("/cfg/Vantory")));
        KeyValueStore defaults(dir.path() + QStringLiteral("/cfg/Vantory/defaults.json"));
        SettingsStore settings(defaults);
        ASSERT_EQ(settings.save(recordNaming({id(1)})), std::nullopt);
        auto secrets = std::make_shared<ScriptedSecretStore>();
        FakeFeedCache cache;
        holdThreeLinks(*secrets, cache);
        QStringList logged;
        secrets->holdListing = true;
        const std::optional<QFuture<void>> pass = CalendarLinkCleanup::reconcileSaved(
            settings, secrets, cache, [&](const QString& message) { logged.append(message); });
        ASSERT_TRUE(pass);
        ASSERT_TRUE(spinUntil([&] { return secrets->inListing.load(); }));
        ASSERT_TRUE(c.change(disk));
        secrets->holdListing = false;
        secrets->releaseListing.release();
        ASSERT_TRUE(finish(*pass));

        EXPECT_EQ(secrets->stored(), c.kept);
        EXPECT_EQ(cache.known, c.kept);
        EXPECT_EQ(logged, c.log);
    }
}

// A pass looks at the stored settings again before each deletion: a record put in place while the
// keyring deletes one link's address, naming another link the pass was about to delete, keeps it.
TEST(CalendarLinkCleanup, ARecordPutInPlaceDuringADeletionKeepsTheLinksItNames)
{
    LinkOneNamedThreeHeld held;
    ASSERT_EQ(held.settings.save(recordNaming({id(1)})), std::nullopt);
    std::atomic<bool> putBack = false;
    held.secrets->duringRemoval = [&](const Uuid& removing) {
        if (removing == id(2))
            putBack = putRecordInPlace(held.file, recordNaming({id(1), id(3)}));
    };
    QStringList logged;
    const std::optional<QFuture<void>> pass = CalendarLinkCleanup::reconcileSaved(
        held.settings, held.secrets, held.cache, [&](const QString& message) { logged.append(message); });
    ASSERT_TRUE(pass);
    ASSERT_TRUE(finish(*pass));
    ASSERT_TRUE(putBack.load()) << "the record was never put in place during a deletion";

    EXPECT_EQ(held.secrets->stored(), (QSet<Uuid>{id(1), id(3)}));
    EXPECT_EQ(held.cache.known, (QSet<Uuid>{id(1), id(3)}));
    EXPECT_EQ(held.settings.settings(), recordNaming({id(1), id(3)}));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

// After an unreadable settings file was set aside, the user puts a repaired one back. Each request
// looks at the stored settings first: the file put back is taken up and decides the pass, which
// keeps the links it names and removes the others, and nothing says the settings failed to load.
TEST(CalendarLinkCleanup, ARepairedRecordPutBackIsTakenUpByEveryRequest)
{
    const struct {
        const char* name;
        std::function<std::optional<QFuture<void>>(SettingsStore&, std::shared_ptr<ScriptedSecretStore>, FakeFeedCache&,
                                                   CalendarLinkCleanup::LogFunction)>
            request;
    } requests[] = {
        {"reconcile",
         [](SettingsStore& settings, std::shared_ptr<ScriptedSecretStore> secrets, FakeFeedCache& cache,
            CalendarLinkCleanup::LogFunction log) -> std::optional<QFuture<void>> {
             // Keeps what the store holds when the pass runs, as the settings window's rule does.
             return CalendarLinkCleanup::reconcile(
                 [&settings] {
                     QSet<Uuid> ids;
                     for (const CalendarLink& link : settings.settings().calendars.calendarLinks)
                         ids.insert(link.id);
                     return ids;
                 },
                 std::move(secrets), cache, settings, std::move(log));
         }},
        {"reconcileSaved",
         [](SettingsStore& settings, std::shared_ptr<ScriptedSecretStore> secrets, FakeFeedCache& cache,
            CalendarLinkCleanup::LogFunction log) {
             return CalendarLinkCleanup::reconcileSaved(settings, std::move(secrets), cache, std::move(log));
         }},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.name);
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/defaults.json");
        {
            QFile damaged(file);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write("{\"cut off") > 0);
        }
        KeyValueStore defaults(file);
        SettingsStore settings(defaults);
        ASSERT_TRUE(settings.loadFailedToDecode());
        ASSERT_EQ(QDir(dir.path()).entryList({QStringLiteral("defaults.json.corrupt-*")}).size(), 1)
            << "the unreadable file was not set aside";
        ASSERT_TRUE(putRecordInPlace(file, recordNaming({id(1), id(2)})));
        auto secrets = std::make_shared<ScriptedSecretStore>();
        FakeFeedCache cache;
        holdThreeLinks(*secrets, cache);
        QStringList logged;

        const std::optional<QFuture<void>> pass =
            r.request(settings, secrets, cache, [&](const QString& message) { logged.append(message); });
        ASSERT_TRUE(pass) << logged.join(u'\n').toStdString();
        ASSERT_TRUE(finish(*pass));

        EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
        EXPECT_FALSE(settings.loadFailedToDecode());
        EXPECT_EQ(settings.settings(), recordNaming({id(1), id(2)}));
        EXPECT_EQ(secrets->stored(), (QSet<Uuid>{id(1), id(2)}));
        EXPECT_EQ(cache.known, (QSet<Uuid>{id(1), id(2)}));
    }
}

// Defaults that stand in for a record that is not stored (a first launch, a settings file moved
// away or removed, for a moment or for good) are no order to delete: a link's address lives only
// in the keyring. Nothing goes until the user changes a setting, not even after the application's
// own changes on the defaults and a relaunch; the orphans of a record read or saved still go, and
// the log says of how many links.
TEST(CalendarLinkCleanup, AnAbsentRecordIsNoOrderToDelete)
{
    const QString reminderState = QStringLiteral("vantory.notificationState");
    const auto nothing = [](const QString&, SettingsStore&) {};
    const struct {
        const char* name;
        std::function<bool(const QString& file)> beforeLaunch;
        std::function<void(const QString& file, SettingsStore&)> whileRunning;
        // While the pass waits for the keyring's list; undone after the pass.
        std::function<bool(const QString&file)> duringListing, afterPass;
        bool relaunch; // the pass runs on a store made afresh
        QSet<Uuid> kept;
    } cases[] = {
        {"no settings file", {}, nothing, {}, {}, false, {id(1), id(2), id(3)}},
        {"a settings file holding no record",
         [&](const QString& file) { return !KeyValueStore(file).set(reminderState, 1.0); },
         nothing,
         {},
         {},
         false,
         {id(1), id(2), id(3)}},
        {"the record removed while the application runs",
         {},
         [](const QString& file, SettingsStore& store) {
             ASSERT_EQ(store.save(recordNaming({id(1)})), std::nullopt);
             ASSERT_TRUE(QFile::remove(file));
         },
         {},
         {},
         false,
         {id(1), id(2), id(3)}},
        {"the file away for a moment while the pass asks the keyring",
         {},
         [](const QString&, SettingsStore& store) { ASSERT_EQ(store.save(recordNaming({id(1)})), std::nullopt); },
         [](const QString& file) { return QFile::rename(file, file + QStringLiteral(".away")); },
         [](const QString& file) { return QFile::rename(file + QStringLiteral(".away"), file); },
         false,
         {id(1), id(2), id(3)}},
        {"the application's own change on the defaults, and a relaunch",
         {},
         [](const QString&, SettingsStore& store) {
             ASSERT_EQ(store.update([](VantorySettings& s) { s.dismissedMeetingIDs.insert(QStringLiteral("m")); }),
                       std::nullopt);
         },
         {},
         {},
         true,
         {id(1), id(2), id(3)}},
        {"the user's first change",
         {},
         [](const QString&, SettingsStore& store) { ASSERT_EQ(store.save(recordNaming({id(1)})), std::nullopt); },
         {},
         {},
         true,
         {id(1)}},
        {"a record read at launch",
         [](const QString& file) { return putRecordInPlace(file, recordNaming({id(1)})); },
         nothing,
         {},
         {},
         false,
         {id(1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/defaults.json");
        if (c.beforeLaunch) {
            ASSERT_TRUE(c.beforeLaunch(file));
        }
        auto defaults = std::make_unique<KeyValueStore>(file);
        auto settings = std::make_unique<SettingsStore>(*defaults);
        c.whileRunning(file, *settings);
        if (c.relaunch) {
            settings.reset();
            defaults = std::make_unique<KeyValueStore>(file);
            settings = std::make_unique<SettingsStore>(*defaults);
        }
        auto secrets = std::make_shared<ScriptedSecretStore>();
        FakeFeedCache cache;
        holdThreeLinks(*secrets, cache);
        secrets->holdListing = bool(c.duringListing);
        test::ScopedLogCapture log;
        QStringList logged;
        const std::optional<QFuture<void>> pass = CalendarLinkCleanup::reconcileSaved(
            *settings, secrets, cache, [&](const QString& message) { logged.append(message); });
        ASSERT_TRUE(pass);
        if (c.duringListing) {
            ASSERT_TRUE(spinUntil([&] { return secrets->inListing.load(); }));
            ASSERT_TRUE(c.duringListing(file));
            secrets->holdListing = false;
            secrets->releaseListing.release();
        }
        ASSERT_TRUE(finish(*pass));
        if (c.afterPass) {
            ASSERT_TRUE(c.afterPass(file));
        }

        EXPECT_EQ(secrets->stored(), c.kept);
        EXPECT_EQ(cache.known, c.kept);
        EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
        const QStringList removedLines = log.messages().filter(QStringLiteral("Removed the keyring"));
        if (c.kept.size() == 3) {
            EXPECT_EQ(removedLines, QStringList());
        } else {
            EXPECT_EQ(removedLines,
                      QStringList{QStringLiteral("Removed the keyring addresses "
                                                 "and cached feeds of 2 calendar links that the settings no "
                                                 "longer name")});
        }
        if (c.afterPass) {
            // The record back names its link, whose address is still there.
            ASSERT_EQ(settings->update([](VantorySettings&) {}), std::nullopt);
            EXPECT_EQ(settings->settings(), recordNaming({id(1)}));
        }
    }
}

// The log says what a pass removed, and of how many links: a link may have had a keyring address
// and no cached feed (never downloaded), or a cached feed and no address (added by another build).
TEST_F(CalendarLinkCleanupTests, TheLogSaysWhatWasRemoved)
{
    const QString tail = QStringLiteral(" that the settings no longer name");
    const struct {
        const char* name;
        QSet<Uuid> addresses, feeds; // what the keyring and the cache hold, none of it kept
        QString said; // empty: no line
    } cases[] = {
        {"nothing", {}, {}, {}},
        {"the address and feed of one link",
         {id(1)},
         {id(1)},
         "the keyring address and cached feed of 1 calendar link"},
        {"the addresses and feeds of two links",
         {id(1), id(2)},
         {id(1), id(2)},
         "the keyring addresses and cached feeds of 2 calendar links"},
        {"only a feed", {}, {id(2)}, "the cached feed of 1 calendar link"},
        {"only feeds", {}, {id(2), id(3)}, "the cached feeds of 2 calendar links"},
        {"only an address", {id(1)}, {}, "the keyring address of 1 calendar link"},
        {"only addresses", {id(1), id(2)}, {}, "the keyring addresses of 2 calendar links"},
        {"an address, and the feeds of that link and another",
         {id(1)},
         {id(1), id(2)},
         "the keyring address of 1 calendar link and the cached feeds of 2 calendar links"},
        {"addresses of two links, and the feed of a third",
         {id(1), id(2)},
         {id(3)},
         "the keyring addresses of 2 calendar links and the cached feed of 1 calendar link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<ScriptedSecretStore>();
        for (const Uuid& linkID : c.addresses)
            held->store(linkID);
        FakeFeedCache feeds;
        feeds.known = c.feeds;
        test::ScopedLogCapture capture;
        ASSERT_TRUE(finish(CalendarLinkCleanup::reconcile(keeping({}), held, feeds, settings, log())));
        ASSERT_TRUE(held->stored().isEmpty());
        ASSERT_TRUE(feeds.known.isEmpty());
        EXPECT_EQ(capture.messages().filter(QStringLiteral("Removed ")),
                  c.said.isEmpty() ? QStringList() : QStringList{QStringLiteral("Removed ") + c.said + tail});
    }
}

// A pass that may delete nothing stops at the first look that says so, whichever it is: the one at
// its start, which leaves the keyring unasked (it may prompt to unlock), the one once the keyring
// has listed its items, and the one after each deletion, of an address or of a cached feed. The
// settings file goes away at each of those moments in turn; links 1, 2 and 3 are held, the record
// names link 1.
TEST(CalendarLinkCleanup, APassStopsAtEachLookThatFindsTheRecordGone)
{
    enum class When { beforeThePass, whileListing, whileDeletingLink2, whileRemovingFeed2 };
    const QSet<Uuid> all{id(1), id(2), id(3)};
    const struct {
        const char* name;
        When when;
        QSet<Uuid> addressesKept, feedsKept;
        int listings;
    } cases[] = {
        {"before the pass starts", When::beforeThePass, all, all, 0},
        {"while the keyring lists its items", When::whileListing, all, all, 1},
        {"while the keyring deletes an address", When::whileDeletingLink2, {id(1), id(3)}, all, 1},
        {"while the feed store removes a cached feed", When::whileRemovingFeed2, {id(1)}, {id(1), id(3)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkOneNamedThreeHeld held;
        ASSERT_EQ(held.settings.save(recordNaming({id(1)})), std::nullopt);
        const auto moveAway = [&] { return QFile::rename(held.file, held.file + QStringLiteral(".away")); };
        std::atomic<bool> movedAway = false;
        held.secrets->holdListing = c.when == When::whileListing;
        const auto moveAwayAtLink2 = [&](const Uuid& removing) {
            if (removing == id(2))
                movedAway = moveAway();
        };
        if (c.when == When::whileDeletingLink2)
            held.secrets->duringRemoval = moveAwayAtLink2;
        if (c.when == When::whileRemovingFeed2)
            held.cache.duringRemoval = moveAwayAtLink2;
        QStringList logged;
        const std::optional<QFuture<void>> pass = CalendarLinkCleanup::reconcileSaved(
            held.settings, held.secrets, held.cache, [&](const QString& message) { logged.append(message); });
        ASSERT_TRUE(pass);
        if (c.when == When::beforeThePass) {
            // The pass starts on a later turn of the event loop.
            movedAway = moveAway();
        } else if (c.when == When::whileListing) {
            ASSERT_TRUE(spinUntil([&] { return held.secrets->inListing.load(); }));
            movedAway = moveAway();
            held.secrets->holdListing = false;
            held.secrets->releaseListing.release();
        }
        ASSERT_TRUE(finish(*pass));
        ASSERT_TRUE(movedAway.load()) << "the settings file was never moved away";

        EXPECT_EQ(held.secrets->stored(), c.addressesKept);
        EXPECT_EQ(held.cache.known, c.feedsKept);
        EXPECT_EQ(held.secrets->listings, c.listings);
        EXPECT_TRUE(held.settings.standsInForAbsentRecord());
        EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
    }
}

TEST_F(CalendarLinkCleanupTests, RequestsWhileAPassRunsMergeIntoOneMorePassWithTheNewestKeepFunction)
{
    for (int n : {1, 2, 3, 4})
        secrets->store(id(n));
    secrets->holdListing = true;
    const QFuture<void> first = reconcile({id(1), id(2), id(3), id(4)});
    ASSERT_TRUE(spinUntil([&] { return secrets->inListing.load(); }));

    int calls[3] = {0, 0, 0};
    QList<QFuture<void>> later;
    const QSet<Uuid> keeps[3] = {{id(1)}, {id(2)}, {id(3)}};
    for (int i = 0; i < 3; ++i) {
        later.append(CalendarLinkCleanup::reconcile(
            [&, i] {
                ++calls[i];
                return keeps[i];
            },
            secrets, cache, settings, log()));
    }
    secrets->holdListing = false;
    secrets->releaseListing.release();
    for (const QFuture<void>& future : later)
        ASSERT_TRUE(finish(future));
    EXPECT_TRUE(first.isFinished());
    EXPECT_EQ(secrets->listings, 2);
    EXPECT_EQ(calls[0], 0);
    EXPECT_EQ(calls[1], 0);
    EXPECT_GT(calls[2], 0);
    EXPECT_EQ(secrets->stored(), QSet<Uuid>{id(3)});
}

TEST_F(CalendarLinkCleanupTests, ARequestAfterAPassEndedStartsAFreshPass)
{
    secrets->store(id(1));
    ASSERT_TRUE(finish(reconcile({id(1)})));
    ASSERT_TRUE(finish(reconcile({})));
    EXPECT_EQ(secrets->listings, 2);
    EXPECT_TRUE(secrets->stored().isEmpty());
}

TEST_F(CalendarLinkCleanupTests, ARegisteredWriteKeepsItsItemAndFilesUntilItEnds)
{
    const Uuid writing = Uuid::create();
    secrets->store(writing);
    cache.known = {writing};
    QCoro::waitFor(CalendarLinkCleanup::keychainWriteStarted(writing));
    QCoro::waitFor(CalendarLinkCleanup::keychainWriteStarted(writing));
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_TRUE(finish(reconcile({})));
    CalendarLinkCleanup::keychainWriteEnded(writing);
    ASSERT_TRUE(finish(reconcile({})));
    EXPECT_EQ(secrets->stored(), QSet<Uuid>{writing});
    EXPECT_TRUE(cache.removed.isEmpty());

    CalendarLinkCleanup::keychainWriteEnded(writing);
    ASSERT_TRUE(finish(reconcile({})));
    EXPECT_TRUE(secrets->stored().isEmpty());
    EXPECT_EQ(cache.removed, QList<Uuid>{writing});
}

TEST_F(CalendarLinkCleanupTests, AWriteThatStartsDuringTheDeletionOfItsLinkWaitsForIt)
{
    const Uuid link = Uuid::create();
    secrets->store(link);
    QSemaphore leaveRemoval;
    std::atomic<bool> inRemoval = false;
    std::atomic<bool> removalReturned = false;
    secrets->duringRemoval = [&](const Uuid&) {
        inRemoval = true;
        leaveRemoval.acquire();
        removalReturned = true;
    };
    const QFuture<void> pass = reconcile({});
    ASSERT_TRUE(spinUntil([&] { return inRemoval.load(); }));

    bool registered = false;
    bool deletionHadReturned = false;
    auto writer = [&]() -> QCoro::Task<> {
        auto started = CalendarLinkCleanup::keychainWriteStarted(link);
        co_await started;
        deletionHadReturned = removalReturned;
        registered = true;
    };
    auto write = writer();
    QCoreApplication::processEvents();
    EXPECT_FALSE(registered);
    leaveRemoval.release();
    ASSERT_TRUE(finish(pass));
    ASSERT_TRUE(spinUntil([&] { return registered; }));
    EXPECT_TRUE(deletionHadReturned);
    EXPECT_EQ(CalendarLinkCleanup::registry().writingIDs(), QSet<Uuid>{link});
    CalendarLinkCleanup::keychainWriteEnded(link);
}

TEST_F(CalendarLinkCleanupTests, ALinkTheKeepFunctionTakesInDuringAPassIsNotDeleted)
{
    for (int n : {1, 2})
        secrets->store(id(n));
    cache.known = {id(2)};
    std::atomic<bool> keepSecond = false;
    secrets->duringRemoval = [&](const Uuid&) { keepSecond = true; };
    const QFuture<void> pass = CalendarLinkCleanup::reconcile(
        [&] { return keepSecond ? QSet<Uuid>{id(2)} : QSet<Uuid>(); }, secrets, cache, settings, log());
    ASSERT_TRUE(finish(pass));
    EXPECT_EQ(secrets->removals, 1);
    EXPECT_EQ(secrets->stored(), QSet<Uuid>{id(2)});
    EXPECT_TRUE(cache.removed.isEmpty());
}

TEST_F(CalendarLinkCleanupTests, FailedRemovalsAreLoggedAndHandledByKind)
{
    const Uuid foreign = Uuid::create();
    const Uuid locked = Uuid::create();
    const Uuid busy = Uuid::create();
    for (const Uuid& linkID : {foreign, locked, busy})
        secrets->store(linkID);
    secrets->removalFails.insert(foreign, CalendarLinkKeychainError{KeychainStatus::invalidOwnerEdit});
    secrets->removalFails.insert(locked, CalendarLinkKeychainError{KeychainStatus::interactionNotAllowed});
    secrets->removalFails.insert(busy, CalendarLinkKeychainBusyError{});
    cache.known = {foreign};

    const QString foreignLine = QStringLiteral("Calendar link secret belongs to another build id=") + foreign.text()
                                + QStringLiteral(" status=-25244; left in place");
    const QString lockedLine =
        QStringLiteral("Calendar link secret not deleted id=") + locked.text()
        + QStringLiteral(" status=-25308 (keyring locked or interaction not allowed); retried next time");
    const QString busyLine = QStringLiteral("Calendar link secret not deleted id=") + busy.text()
                             + QStringLiteral(" error=The keyring is busy; try again.; retried next time");

    ASSERT_TRUE(finish(reconcile({})));
    EXPECT_EQ(QSet<QString>(logged.cbegin(), logged.cend()), (QSet<QString>{foreignLine, lockedLine, busyLine}));
    EXPECT_EQ(secrets->removals, 3);
    // Cached files of a link whose item is foreign still go.
    EXPECT_EQ(cache.removed, QList<Uuid>{foreign});

    logged.clear();
    ASSERT_TRUE(finish(reconcile({})));
    EXPECT_EQ(QSet<QString>(logged.cbegin(), logged.cend()), (QSet<QString>{lockedLine, busyLine}));
    EXPECT_EQ(secrets->removals, 5);
    EXPECT_EQ(secrets->stored(), (QSet<Uuid>{foreign, locked, busy}));
}

TEST_F(CalendarLinkCleanupTests, AFailedListingStillRemovesTheCachedFiles)
{
    secrets->store(id(1));
    secrets->listingFails = CalendarLinkKeychainBusyError{};
    cache.known = {id(1), id(2)};
    ASSERT_TRUE(finish(reconcile({id(2)})));
    EXPECT_EQ(logged,
              QStringList{QStringLiteral(
                  "Calendar link secrets not listed error=The keyring is busy; try again.; retried next time")});
    EXPECT_EQ(secrets->removals, 0);
    EXPECT_EQ(cache.removed, QList<Uuid>{id(1)});
}

// A pass requested as the application quits (the settings window closed last) waits for a turn of
// the event loop that may come only once the quit has stopped the clean-up, or while the feed store
// is already being destroyed (the desktop's calendar store turns the loop as it shuts down). It then
// ends without another step: it neither touches the store nor the keyring, nor takes up a record
// replaced outside meanwhile, whose announcement would reach subscribers half torn down. A stopped
// store's later requests end at once; a store made anew at the same place is not stopped.
TEST_F(CalendarLinkCleanupTests, APassWhoseFeedStoreIsStoppedOrGoneEndsWithoutAnotherStep)
{
    const QString file = dir.path() + QStringLiteral("/defaults.json");
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "feed store destroyed" : "clean-up stopped");
        secrets->store(id(1));
        std::optional<FakeFeedCache> going(std::in_place);
        going->known = {id(1)};
        const QFuture<void> pass = CalendarLinkCleanup::reconcile(keeping({}), secrets, *going, settings, log());
        ASSERT_TRUE(putRecordInPlace(file, recordNaming({id(2)})));
        QObject listening;
        int announced = 0;
        QObject::connect(&settings, &SettingsStore::settingsChanged, &listening, [&] { ++announced; });
        if (destroyed)
            going.reset();
        else
            CalendarLinkCleanup::stop(*going);
        ASSERT_TRUE(finish(pass));
        EXPECT_EQ(announced, 0) << "the record replaced outside was taken up";
        EXPECT_EQ(secrets->listings, 0);
        EXPECT_EQ(secrets->stored(), QSet<Uuid>{id(1)});
        if (going) {
            EXPECT_TRUE(going->removed.isEmpty());
            const QFuture<void> later = CalendarLinkCleanup::reconcile(keeping({}), secrets, *going, settings, log());
            EXPECT_TRUE(later.isFinished());
            QCoreApplication::processEvents();
            EXPECT_EQ(secrets->listings, 0);
            EXPECT_EQ(announced, 0);
            // Made where the stopped one was: its passes run.
            going.emplace();
            going->known = {id(1)};
            ASSERT_TRUE(finish(CalendarLinkCleanup::reconcile(keeping({}), secrets, *going, settings, log())));
            EXPECT_EQ(going->removed, QList<Uuid>{id(1)});
            EXPECT_TRUE(secrets->stored().isEmpty());
            secrets->listings = 0;
        }
        listening.disconnect();
        ASSERT_FALSE(settings.takeUpStoredRecord().failure);
        ASSERT_EQ(settings.save(VantorySettings::defaults()), std::nullopt);
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST(KeychainWriteRegistry, ClaimsAndWrites)
{
    KeychainWriteRegistry registry;
    const Uuid link = Uuid::create();
    // Ending a write that was never started changes nothing.
    registry.writeEnded(link);
    EXPECT_TRUE(registry.writingIDs().isEmpty());

    EXPECT_TRUE(registry.claimForDelete(link));
    EXPECT_FALSE(registry.claimForDelete(link));
    registry.deleteEnded(link);

    QCoro::waitFor(registry.writeStarted(link));
    EXPECT_FALSE(registry.claimForDelete(link));
    EXPECT_EQ(registry.writingIDs(), QSet<Uuid>{link});
    registry.writeEnded(link);
    EXPECT_TRUE(registry.claimForDelete(link));
    registry.deleteEnded(link);
}

} // namespace
} // namespace vantory
