#include "SettingsCore/Storage/SettingsStore.h"
#include "SettingsCore/Storage/SettingsJson.h"
#include "TestSupport/HeedingFolderModes.h"
#include "TestSupport/ReadOnlyFolder.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vantory {
namespace {

const QString key = QStringLiteral("vantory.settings.v1");
const QString unconfirmed = QStringLiteral("vantory.settings.v1.unconfirmed");
const QString backup = QStringLiteral("vantory.settings.v1.undecodable-backup");

VantorySettings edited()
{
    VantorySettings s = VantorySettings::defaults();
    s.general.daysAhead = 12;
    s.calendars.ignoredTitlePatterns = {QStringLiteral("Focus")};
    s.shortcuts.togglePopover.clear();
    s.dismissedMeetingIDs = {QStringLiteral("m1")};
    return s;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One folder of user defaults; each `launch` opens it afresh, as a new process would.
class SettingsStoreTest : public ::testing::Test {
protected:
    QString filePath() const { return dir_.path() + QStringLiteral("/Vantory/defaults.json"); }

    SettingsStore& launch()
    {
        store_.reset();
        defaults_ = std::make_unique<KeyValueStore>(filePath());
        store_ = std::make_unique<SettingsStore>(*defaults_);
        return *store_;
    }

    KeyValueStore& defaults() { return *defaults_; }

    // Puts a value under a key as an earlier process would have left it.
    void storeBeforeLaunch(const QString& name, const KeyValueStore::Value& value)
    {
        KeyValueStore earlier(filePath());
        ASSERT_EQ(earlier.set(name, value), std::nullopt);
    }

    void writeFileBeforeLaunch(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(filePath()).path());
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir_;
    std::unique_ptr<KeyValueStore> defaults_;
    std::unique_ptr<SettingsStore> store_;
};

TEST_F(SettingsStoreTest, FirstLaunchUsesDefaultsAndWritesNothingUntilSaved)
{
    SettingsStore& store = launch();
    EXPECT_EQ(store.settings(), VantorySettings::defaults());
    EXPECT_FALSE(store.loadFailedToDecode());
    EXPECT_FALSE(QFile::exists(filePath()));

    ASSERT_EQ(store.save(edited()), std::nullopt);
    // Stored as data holding the JSON form, never as a string.
    const std::optional<QByteArray> data = defaults().data(key);
    ASSERT_TRUE(data);
    EXPECT_EQ(QJsonDocument::fromJson(*data).object(),
              QJsonDocument::fromJson(SettingsJson::encode(edited())).object());
    EXPECT_FALSE(defaults().contains(unconfirmed));
    EXPECT_FALSE(defaults().contains(backup));

    SettingsStore& relaunched = launch();
    EXPECT_EQ(relaunched.settings(), edited());
    EXPECT_FALSE(relaunched.loadFailedToDecode());
}

TEST_F(SettingsStoreTest, UnreadableValuesAreKeptAndTheSettingsStayUnconfirmed)
{
    const QByteArray validJson = SettingsJson::encode(edited());
    const struct {
        const char* name;
        KeyValueStore::Value value;
    } cases[] = {
        {"wrong kind", QByteArray(R"({"general": {"launchAtLogin": "yes"}})")},
        {"fraction for an integer", QByteArray(R"({"general": {"daysAhead": 3.5}})")},
        {"integer beyond 64 bits", QByteArray(R"({"menuBar": {"titleMaxLength": 9223372036854775808}})")},
        {"unknown enumeration text", QByteArray(R"({"menuBar": {"iconStyle": "sepia"}})")},
        {"unknown open behaviour", QByteArray(R"({"meetingApps": {"behaviorByPlatformID": {"zoom": "lynx"}}})")},
        {"truncated JSON", validJson.left(validJson.size() / 2)},
        {"top-level array", QByteArray("[]")},
        {"bytes that are not UTF-8 JSON", QByteArray("\xff\xfe\x00{", 4)},
        {"string holding valid JSON", QString::fromUtf8(validJson)},
        {"number", 7.0},
        {"Boolean", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(dir_.path()).removeRecursively() && QDir().mkpath(dir_.path()));
        storeBeforeLaunch(key, c.value);

        SettingsStore& store = launch();
        EXPECT_EQ(store.settings(), VantorySettings::defaults());
        EXPECT_TRUE(store.loadFailedToDecode());
        EXPECT_EQ(defaults().value(key), c.value);
        EXPECT_FALSE(defaults().contains(backup));
        EXPECT_EQ(defaults().boolean(unconfirmed), true);

        ASSERT_EQ(store.save(edited()), std::nullopt);
        EXPECT_EQ(defaults().value(backup), c.value);
        EXPECT_EQ(SettingsJson::decode(defaults().data(key).value_or(QByteArray())).settings, edited());

        VantorySettings second = edited();
        second.general.daysBack = 4;
        ASSERT_EQ(store.update([](VantorySettings& s) { s.general.daysBack = 4; }), std::nullopt);
        EXPECT_EQ(store.settings(), second);
        EXPECT_EQ(defaults().value(backup), c.value);

        SettingsStore& relaunched = launch();
        EXPECT_EQ(relaunched.settings(), second);
        EXPECT_TRUE(relaunched.loadFailedToDecode());
        EXPECT_EQ(defaults().value(backup), c.value);

        ASSERT_EQ(relaunched.resetToDefaults(VantorySettings::defaults()), std::nullopt);
        EXPECT_FALSE(relaunched.loadFailedToDecode());
        EXPECT_FALSE(defaults().contains(unconfirmed));
        EXPECT_FALSE(defaults().contains(backup));
        EXPECT_FALSE(launch().loadFailedToDecode());
    }
}

TEST_F(SettingsStoreTest, ANewUnreadableValueReplacesTheOldBackup)
{
    storeBeforeLaunch(key, QByteArray("first"));
    ASSERT_EQ(launch().save(edited()), std::nullopt);
    EXPECT_EQ(defaults().value(backup), KeyValueStore::Value(QByteArray("first")));

    store_.reset();
    storeBeforeLaunch(key, QByteArray("second"));
    SettingsStore& store = launch();
    EXPECT_TRUE(store.loadFailedToDecode());
    EXPECT_EQ(defaults().value(backup), KeyValueStore::Value(QByteArray("first")));
    ASSERT_EQ(store.save(edited()), std::nullopt);
    EXPECT_EQ(defaults().value(backup), KeyValueStore::Value(QByteArray("second")));
}

TEST_F(SettingsStoreTest, ResetClearsCompanionKeysEvenWhenConfirmed)
{
    storeBeforeLaunch(backup, QByteArray("left over"));
    storeBeforeLaunch(unconfirmed, false);
    SettingsStore& store = launch();
    EXPECT_FALSE(store.loadFailedToDecode());

    VantorySettings reset = VantorySettings::defaults();
    reset.general.launchAtLogin = true;
    ASSERT_EQ(store.resetToDefaults(reset), std::nullopt);
    EXPECT_EQ(store.settings(), reset);
    EXPECT_FALSE(defaults().contains(backup));
    EXPECT_FALSE(defaults().contains(unconfirmed));
}

TEST_F(SettingsStoreTest, AnUnreadableDefaultsFileLeavesTheSettingsUnconfirmed)
{
    // The record may have been in it: the empty store is not a first launch, so nothing that
    // belongs to the record (calendar links in the keyring) may be cleaned up.
    writeFileBeforeLaunch(R"({"vantory.settings.v1": {"data": )");
    SettingsStore& store = launch();
    EXPECT_TRUE(store.loadFailedToDecode());
    EXPECT_EQ(store.settings(), VantorySettings::defaults());
    EXPECT_TRUE(launch().loadFailedToDecode());
    const QStringList aside = QDir(QFileInfo(filePath()).path()).entryList({QStringLiteral("defaults.json.corrupt-*")});
    EXPECT_EQ(aside.size(), 1);
}

TEST_F(SettingsStoreTest, ASetAsideCutOffBeforeTheNewFileTookItsPlaceLeavesTheSettingsUnconfirmed)
{
    // On a file system without hard links or an exchange of names, a process killed after it
    // moved the unreadable file aside and before it renamed the new one into its place leaves
    // no file, only both of them beside the empty place.
    const QString folder = QFileInfo(filePath()).path();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("defaults.json.corrupt-20251201T090000Z"),
                                                QByteArray(R"({"vantory.settings.v1": {"data": )")},
                                      std::pair{QStringLiteral("defaults.json.tmp-3k2l9"),
                                                QByteArray(R"({"vantory.settings.v1.unconfirmed": true})")}}) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    SettingsStore& store = launch();
    EXPECT_TRUE(store.loadFailedToDecode());
    EXPECT_EQ(store.settings(), VantorySettings::defaults());
    EXPECT_EQ(defaults().boolean(unconfirmed), true);
    EXPECT_TRUE(launch().loadFailedToDecode());
}

TEST_F(SettingsStoreTest, TheUnconfirmedMarkIsWrittenWithTheFirstSaveWhenMarkingFailedAtCreation)
{
    storeBeforeLaunch(key, QByteArray("unreadable"));
    test::ReadOnlyFolder readOnly(QFileInfo(filePath()).path());
    if (!readOnly.failure().isEmpty())
        GTEST_SKIP() << "the settings folder cannot be made read-only: " << readOnly.failure().toStdString();
    test::ScopedLogCapture log;
    SettingsStore& store = launch();
    readOnly.undo();
    EXPECT_TRUE(store.loadFailedToDecode());
    EXPECT_FALSE(defaults().contains(unconfirmed));
    // That the mark failed, and what the launch found.
    EXPECT_EQ(log.messages().size(), 2);
    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("The settings Vantory found in %1 cannot be read: Vantory keeps them there as a back-up, uses "
                       "its default settings and removes no calendar link.")
            .arg(filePath())))
        << log.messages().join(u'\n').toStdString();

    ASSERT_EQ(store.save(edited()), std::nullopt);
    EXPECT_TRUE(launch().loadFailedToDecode());
    EXPECT_EQ(defaults().value(backup), KeyValueStore::Value(QByteArray("unreadable")));
}

TEST_F(SettingsStoreTest, AValueOfAKindTheFileCannotGiveBackIsUnreadable)
{
    writeFileBeforeLaunch(R"({"vantory.settings.v1": ["not", "a", "record"]})");
    SettingsStore& store = launch();
    EXPECT_TRUE(store.loadFailedToDecode());
    EXPECT_EQ(store.settings(), VantorySettings::defaults());
}

TEST_F(SettingsStoreTest, AValueTheFileCannotGiveBackIsBackedUpExactlyAsStored)
{
    const char* const members[] = {
        R"(["not", "a", "record"])",  "null",           R"({"text": "e30="})", R"({"data": "e30=", "extra": 1})",
        R"({"data": "not base64!"})", R"({"data": 5})",
    };
    for (const char* member : members) {
        SCOPED_TRACE(member);
        ASSERT_TRUE(QDir(dir_.path()).removeRecursively() && QDir().mkpath(dir_.path()));
        const QByteArray file = QByteArray(R"({"vantory.settings.v1": )") + member + "}";
        writeFileBeforeLaunch(file);
        const QJsonValue stored = QJsonDocument::fromJson(file).object().value(key);

        SettingsStore& store = launch();
        EXPECT_TRUE(store.loadFailedToDecode());
        ASSERT_EQ(store.save(edited()), std::nullopt);
        const auto onDisk = [&] { return QJsonDocument::fromJson(readFile(filePath())).object(); };
        EXPECT_EQ(onDisk().value(backup), stored);
        EXPECT_EQ(SettingsJson::decode(defaults().data(key).value_or(QByteArray())).settings, edited());

        // Later saves keep the back-up as it is.
        ASSERT_EQ(store.update([](VantorySettings& s) { s.general.daysBack = 4; }), std::nullopt);
        ASSERT_EQ(launch().save(edited()), std::nullopt);
        EXPECT_EQ(onDisk().value(backup), stored);
    }
}

TEST_F(SettingsStoreTest, EverySaveIsAnnouncedAndSubscribersGetTheCurrentRecordFirst)
{
    storeBeforeLaunch(key, SettingsJson::encode(edited()));
    SettingsStore& store = launch();
    QObject context;
    QList<VantorySettings> received;
    store.subscribe(&context, [&](const VantorySettings& s) { received.append(s); });
    ASSERT_EQ(received, QList<VantorySettings>{edited()});

    ASSERT_EQ(store.save(store.settings()), std::nullopt);
    ASSERT_EQ(store.update([](VantorySettings&) {}), std::nullopt);
    ASSERT_EQ(store.resetToDefaults(VantorySettings::defaults()), std::nullopt);
    EXPECT_EQ(received, (QList<VantorySettings>{edited(), edited(), edited(), VantorySettings::defaults()}));

    // Delivery ends with the context.
    int calls = 0;
    {
        QObject shortLived;
        store.subscribe(&shortLived, [&](const VantorySettings&) { ++calls; });
        EXPECT_EQ(calls, 1);
    }
    ASSERT_EQ(store.save(edited()), std::nullopt);
    EXPECT_EQ(calls, 1);
}

// Every entry under `root`, links not followed, with what each is and holds: what a launch made.
QStringList entriesUnder(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        entries.append(entry.filePath().mid(root.size()) + u' '
                       + (entry.isSymLink() ? QStringLiteral("-> ") + entry.symLinkTarget()
                          : entry.isDir()   ? QStringLiteral("/")
                                            : QString::fromUtf8(readFile(entry.filePath()))));
    }
    entries.sort();
    return entries;
}

// A settings folder, or the config home it lies in, that is there but cannot be reached, is no
// first launch: the settings stay unconfirmed (so nothing of the record, no calendar link, is
// deleted), nothing is made there or through it, and the log says once which folder and why.
// Once it can be reached again, the next launch reads the record as it is. A plain absence (no
// settings folder, no config home, a link to an empty folder) stays a first launch.
TEST(SettingsStoreReachTest, AFolderThatCannotBeReachedIsNoFirstLaunch)
{
    VantorySettings record = edited();
    record.calendars.calendarLinks = {CalendarLink{Uuid::create(), QStringLiteral("Team"), std::nullopt}};
    const auto rename = [](const QString& from, const QString& to) { return QDir().rename(from, to); };
    const auto link = [](const QString& target, const QString& at) { return QFile::link(target, at); };
    const auto mode = [](const QString& at, int bits) { return ::chmod(QFile::encodeName(at).constData(), bits) == 0; };
    // `root`: the config home "cfg", and the record in "disk/Vantory" until a case moves it.
    const struct {
        const char* name;
        std::function<bool(const QString&root)> make, mend;
        const char* folder; // what cannot be reached, under the root; nothing for a first launch
        const char* why;
        const char* kind = "folder";
    } cases[] = {
        {"the settings folder, a link to a disk not mounted yet",
         [&](const QString& r) {
             return link(r + "/disk/Vantory", r + "/cfg/Vantory") && rename(r + "/disk", r + "/off");
         },
         [&](const QString& r) { return rename(r + "/off", r + "/disk"); }, "/cfg/Vantory",
         "it is a link to a place that does not exist"},
        {"the config home, a link to a disk not mounted yet",
         [&](const QString& r) {
             return QDir(r + "/cfg").removeRecursively() && link(r + "/disk", r + "/cfg")
                    && rename(r + "/disk", r + "/off");
         },
         [&](const QString& r) { return rename(r + "/off", r + "/disk"); }, "/cfg",
         "it is a link to a place that does not exist"},
        {"the settings folder, a link loop",
         [&](const QString& r) {
             return link(r + "/cfg/loop", r + "/cfg/Vantory") && link(r + "/cfg/Vantory", r + "/cfg/loop");
         },
         [&](const QString& r) { return QFile::remove(r + "/cfg/loop") && link(r + "/disk/Vantory", r + "/cfg/loop"); },
         "/cfg/Vantory", "it is a link that leads round in a circle"},
        {"a file in the settings folder's place",
         [&](const QString& r) {
             QFile file(r + "/cfg/Vantory");
             return file.open(QIODevice::WriteOnly) && file.write("notes") == 5;
         },
         [&](const QString& r) {
             return QFile::remove(r + "/cfg/Vantory") && link(r + "/disk/Vantory", r + "/cfg/Vantory");
         },
         "/cfg/Vantory", "it is not a folder"},
        {"a settings folder the user may not open (left by a run as another user)",
         [&](const QString& r) {
             return rename(r + "/disk/Vantory", r + "/cfg/Vantory") && mode(r + "/cfg/Vantory", 0);
         },
         [&](const QString& r) { return mode(r + "/cfg/Vantory", 0700); }, "/cfg/Vantory",
         "you are not allowed to open it"},
        {"a config home the user may not open",
         [&](const QString& r) { return rename(r + "/disk/Vantory", r + "/cfg/Vantory") && mode(r + "/cfg", 0); },
         [&](const QString& r) { return mode(r + "/cfg", 0700); }, "/cfg", "you are not allowed to open it"},
        {"the settings file, a link to a disk not mounted yet",
         [&](const QString& r) {
             return QDir().mkpath(r + "/cfg/Vantory")
                    && link(r + "/disk/Vantory/defaults.json", r + "/cfg/Vantory/defaults.json")
                    && rename(r + "/disk", r + "/off");
         },
         [&](const QString& r) { return rename(r + "/off", r + "/disk"); }, "/cfg/Vantory/defaults.json",
         "it is a link to a place that does not exist", "file"},
        {"the settings file, a link into a folder the user may not open",
         [&](const QString& r) {
             return QDir().mkpath(r + "/cfg/Vantory")
                    && link(r + "/disk/Vantory/defaults.json", r + "/cfg/Vantory/defaults.json")
                    && mode(r + "/disk/Vantory", 0);
         },
         [&](const QString& r) { return mode(r + "/disk/Vantory", 0700); }, "/cfg/Vantory/defaults.json",
         "it is a link into a folder you are not allowed to open", "file"},
        {"no settings folder", [](const QString&) { return true; }, {}, nullptr, nullptr},
        {"no config home", [](const QString& r) { return QDir(r + "/cfg").removeRecursively(); }, {}, nullptr, nullptr},
        {"the settings folder, a link to an empty folder",
         [&](const QString& r) {
             return QDir().mkpath(r + "/dotfiles/Vantory") && link(r + "/dotfiles/Vantory", r + "/cfg/Vantory");
         },
         {},
         nullptr,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString root = dir.path();
        const QString file = root + QStringLiteral("/cfg/Vantory/defaults.json");
        {
            KeyValueStore earlier(root + QStringLiteral("/disk/Vantory/defaults.json"));
            ASSERT_EQ(SettingsStore(earlier).save(record), std::nullopt);
        }
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/cfg")));
        ASSERT_TRUE(c.make(root));
        const QStringList before = entriesUnder(root);

        // Launches on a thread that folder modes bind, as they bind the user.
        const auto launch = [&](const std::function<void(KeyValueStore&, SettingsStore&)>& check) {
            const std::optional<QString> failure = test::runHeedingFolderModes([&] {
                KeyValueStore defaults(file);
                SettingsStore store(defaults);
                check(defaults, store);
            });
            ASSERT_EQ(failure, std::nullopt) << failure->toStdString();
        };
        test::ScopedLogCapture log;
        launch([&](KeyValueStore&, SettingsStore& store) {
            EXPECT_EQ(store.loadFailedToDecode(), c.folder != nullptr);
            EXPECT_EQ(store.settings(), VantorySettings::defaults());
            if (c.folder) {
                const QString notSaved =
                    QStringLiteral("Your settings could not be saved. The %1 %2 cannot be reached (%3).")
                        .arg(QLatin1String(c.kind), root + QLatin1String(c.folder), QLatin1String(c.why));
                EXPECT_EQ(store.save(edited()), notSaved);
                EXPECT_EQ(store.update([](VantorySettings& s) { s.general.daysAhead = 3; }), notSaved);
                EXPECT_EQ(store.resetToDefaults(edited()), notSaved);
            }
        });
        if (!c.folder) {
            EXPECT_EQ(log.messages(), QStringList());
            EXPECT_EQ(entriesUnder(root), before);
            // A first launch: the first save makes the file, through the link where there is one.
            launch([&](KeyValueStore&, SettingsStore& store) { EXPECT_EQ(store.save(record), std::nullopt); });
            launch([&](KeyValueStore&, SettingsStore& store) { EXPECT_EQ(store.settings(), record); });
            continue;
        }
        EXPECT_EQ(entriesUnder(root), before) << "something was made";
        EXPECT_EQ(log.messages(),
                  QStringList{QStringLiteral("Your settings cannot be read: the %1 %2 cannot be reached (%3). Vantory "
                                             "uses its default settings until it can read them, and removes no "
                                             "calendar link.")
                                  .arg(QLatin1String(c.kind), root + QLatin1String(c.folder), QLatin1String(c.why))});

        ASSERT_TRUE(c.mend(root));
        log.sink().clear();
        launch([&](KeyValueStore& defaults, SettingsStore& store) {
            EXPECT_FALSE(store.loadFailedToDecode());
            EXPECT_EQ(store.settings(), record);
            EXPECT_FALSE(defaults.contains(unconfirmed));
        });
        EXPECT_EQ(log.messages(), QStringList());
        mode(root + QStringLiteral("/cfg"), 0700);
    }
}

// A record out of reach at creation that comes back while the store lives (a dotfiles disk
// mounted a minute after login) was never read, so it is never replaced: the first write takes it
// up as a launch would, announces it, and puts only a change made on it (an update) on top. A whole
// record (a save, a reset) was made on the defaults that stood in for it and is not written. A
// folder that comes back empty holds no record: the write goes through, as on a first launch.
TEST(SettingsStoreReachTest, ARecordBackWhileTheStoreLivesIsTakenUpNeverReplaced)
{
    VantorySettings users = edited();
    users.calendars.calendarLinks = {CalendarLink{Uuid::create(), QStringLiteral("Team"), std::nullopt},
                                     CalendarLink{Uuid::create(), QStringLiteral("Partners"), std::nullopt}};
    const QByteArray unreadable("not a record");
    enum class Back { record, unconfirmedRecord, unreadableRecord, nothing };
    enum class Write { save, update, reset };
    const auto change = [](VantorySettings& s) { s.dismissedMeetingIDs.insert(QStringLiteral("hidden")); };
    const QString notWrittenRead = QStringLiteral("Your settings could not be saved. Vantory has just read your "
                                                  "settings, which it could not reach before, and shows them now: "
                                                  "make this change again.");
    // What came back cannot be read: the message says so, never that the settings were read.
    const QString notWrittenUnreadable =
        QStringLiteral("Your settings could not be saved. The settings Vantory has just found cannot be read. Vantory "
                       "keeps them as a back-up, shows the default settings and removes no calendar link: make this "
                       "change again.");
    for (const Back back : {Back::record, Back::unconfirmedRecord, Back::unreadableRecord, Back::nothing}) {
        for (const Write write : {Write::save, Write::update, Write::reset}) {
            SCOPED_TRACE(testing::Message() << "back: " << int(back) << ", write: " << int(write));
            QTemporaryDir dir;
            const QString disk = dir.path() + QStringLiteral("/disk"), off = dir.path() + QStringLiteral("/off");
            const QString file = dir.path() + QStringLiteral("/cfg/Vantory/defaults.json");
            ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/Vantory")));
            {
                KeyValueStore earlier(disk + QStringLiteral("/Vantory/defaults.json"));
                if (back == Back::record || back == Back::unconfirmedRecord) {
                    ASSERT_EQ(earlier.set(key, SettingsJson::encode(users)), std::nullopt);
                }
                if (back == Back::unconfirmedRecord) {
                    ASSERT_EQ(earlier.set(unconfirmed, true), std::nullopt);
                }
                if (back == Back::unreadableRecord) {
                    ASSERT_EQ(earlier.set(key, unreadable), std::nullopt);
                }
            }
            ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/cfg")));
            ASSERT_TRUE(QFile::link(disk + QStringLiteral("/Vantory"), dir.path() + QStringLiteral("/cfg/Vantory")));
            ASSERT_TRUE(QDir().rename(disk, off));

            test::ScopedLogCapture log;
            KeyValueStore defaults(file);
            SettingsStore store(defaults);
            ASSERT_TRUE(store.loadFailedToDecode());
            QList<VantorySettings> announced;
            int readAgain = 0;
            QObject::connect(&store, &SettingsStore::settingsChanged,
                             [&](const VantorySettings& record) { announced.append(record); });
            QObject::connect(&store, &SettingsStore::storedSettingsReadAgain, [&] {
                ++readAgain;
                EXPECT_EQ(announced.size(), 1) << "told before the record was announced";
            });
            VantorySettings mine = VantorySettings::defaults();
            change(mine);

            ASSERT_TRUE(QDir().rename(off, disk));
            const std::optional<QString> error = write == Write::save     ? store.save(mine)
                                                 : write == Write::update ? store.update(change)
                                                                          : store.resetToDefaults(mine);

            const VantorySettings found =
                back == Back::record || back == Back::unconfirmedRecord ? users : VantorySettings::defaults();
            VantorySettings foundChanged = found;
            change(foundChanged);
            EXPECT_EQ(defaults.contains(backup), back == Back::unreadableRecord && write == Write::update);
            if (back == Back::nothing) {
                // As on a first launch: the defaults in use are the settings, and they take the write.
                EXPECT_EQ(error, std::nullopt);
                EXPECT_EQ(readAgain, 0);
                EXPECT_EQ(store.settings(), mine);
                EXPECT_EQ(defaults.data(key), SettingsJson::encode(mine));
                EXPECT_FALSE(store.loadFailedToDecode());
                continue;
            }
            EXPECT_EQ(readAgain, 1);
            ASSERT_FALSE(announced.isEmpty());
            EXPECT_EQ(announced.first(), found);
            EXPECT_EQ(store.loadFailedToDecode(), back != Back::record);
            EXPECT_EQ(defaults.boolean(unconfirmed), back == Back::record ? std::nullopt : std::optional(true));
            if (write == Write::update) {
                EXPECT_EQ(error, std::nullopt);
                EXPECT_EQ(store.settings(), foundChanged);
                EXPECT_EQ(defaults.data(key), SettingsJson::encode(foundChanged));
                if (back == Back::unreadableRecord) {
                    EXPECT_EQ(defaults.data(backup), unreadable);
                }
                continue;
            }
            EXPECT_EQ(error, back == Back::unreadableRecord ? notWrittenUnreadable : notWrittenRead);
            EXPECT_EQ(announced.size(), 1);
            EXPECT_EQ(store.settings(), found);
            EXPECT_EQ(defaults.data(key), back == Back::unreadableRecord ? unreadable : SettingsJson::encode(users));
            EXPECT_TRUE(log.messages().contains(
                back == Back::unreadableRecord
                    ? QStringLiteral("A change made on the settings in use was not saved: the settings found cannot be "
                                     "read, and the default settings are in use.")
                    : QStringLiteral("A change made on the default settings was not saved: the settings that could not "
                                     "be reached before have been read and are in use.")))
                << log.messages().join(u'\n').toStdString();

            // Read now, the record takes the next save as any other.
            ASSERT_EQ(store.save(foundChanged), std::nullopt);
            EXPECT_EQ(readAgain, 1);
            EXPECT_EQ(defaults.data(key), SettingsJson::encode(foundChanged));
        }
    }
}

// The folder comes back with a settings file that cannot be read, and another key of the same file
// (the reminders' state, saved every minute) is written first: that write sets the file aside and
// leaves one without the record. What the settings write then finds is no empty place but the
// user's unreadable record set aside: the settings stay unconfirmed, so that the next launch's
// clean-up removes no calendar link, and the change made on the defaults is not written.
TEST(SettingsStoreReachTest, AnUnreadableFileSetAsideByAnotherKeyBeforeTheFirstSaveKeepsTheSettingsUnconfirmed)
{
    QTemporaryDir dir;
    const QString disk = dir.path() + QStringLiteral("/disk"), off = dir.path() + QStringLiteral("/off");
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/Vantory")));
    QFile damaged(disk + QStringLiteral("/Vantory/defaults.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    const QByteArray cutOff("{\"vantory.settings.v1\": cut off");
    ASSERT_EQ(damaged.write(cutOff), cutOff.size());
    damaged.close();
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/cfg")));
    ASSERT_TRUE(QFile::link(disk + QStringLiteral("/Vantory"), dir.path() + QStringLiteral("/cfg/Vantory")));
    ASSERT_TRUE(QDir().rename(disk, off));

    KeyValueStore defaults(dir.path() + QStringLiteral("/cfg/Vantory/defaults.json"));
    SettingsStore store(defaults);
    ASSERT_TRUE(store.loadFailedToDecode());
    int readAgain = 0;
    QObject::connect(&store, &SettingsStore::storedSettingsReadAgain, [&] { ++readAgain; });

    ASSERT_TRUE(QDir().rename(off, disk));
    ASSERT_EQ(defaults.set(QStringLiteral("vantory.notifications.state"), 1.0), std::nullopt);
    const QStringList setAside = QDir(disk + QStringLiteral("/Vantory")).entryList({QStringLiteral("*.corrupt-*")});
    ASSERT_EQ(setAside.size(), 1) << "the other key's write did not set the unreadable file aside";
    ASSERT_FALSE(defaults.contains(key));

    VantorySettings mine = VantorySettings::defaults();
    mine.dismissedMeetingIDs.insert(QStringLiteral("hidden"));
    EXPECT_TRUE(store.save(mine).has_value()) << "a change made on the defaults was written as the settings";
    EXPECT_EQ(readAgain, 1);
    EXPECT_TRUE(store.loadFailedToDecode());
    EXPECT_EQ(defaults.boolean(unconfirmed), std::optional(true));
    EXPECT_FALSE(defaults.contains(key));
}

// A launch decides from one look at the settings. A folder that comes back between two looks (a
// disk mounted while the application starts) must not make it take the user's record for an
// unreadable one, which the first save would replace unread and without a back-up.
TEST(SettingsStoreReachTest, ALaunchDecidesFromOneLookAtTheSettings)
{
    QTemporaryDir dir;
    const QString disk = dir.path() + QStringLiteral("/disk"), off = dir.path() + QStringLiteral("/off");
    const QString folder = dir.path() + QStringLiteral("/cfg/Vantory");
    VantorySettings users = edited();
    users.calendars.calendarLinks = {CalendarLink{Uuid::create(), QStringLiteral("Team"), std::nullopt}};
    {
        KeyValueStore earlier(disk + QStringLiteral("/Vantory/defaults.json"));
        ASSERT_EQ(SettingsStore(earlier).save(users), std::nullopt);
    }
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/cfg")));
    ASSERT_TRUE(QFile::link(disk + QStringLiteral("/Vantory"), folder));
    ASSERT_TRUE(QDir().rename(disk, off));

    QProcess launch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VANTORY_MOUNT_AFTER_LOOK));
    environment.insert(QStringLiteral("VANTORY_MOUNT_AFTER_LOOK_AT"), folder);
    environment.insert(QStringLiteral("VANTORY_MOUNT_FROM"), off);
    environment.insert(QStringLiteral("VANTORY_MOUNT_TO"), disk);
    launch.setProcessEnvironment(environment);
    launch.start(QStringLiteral(VANTORY_SETTINGS_STORE_LAUNCHER), {folder + QStringLiteral("/defaults.json")});
    ASSERT_TRUE(launch.waitForFinished(10'000));
    const QString said = QString::fromUtf8(launch.readAllStandardOutput());
    const QString logged = QString::fromUtf8(launch.readAllStandardError());
    ASSERT_EQ(launch.exitCode(), 0) << logged.toStdString();
    ASSERT_TRUE(logged.contains(QStringLiteral("mounted ") + disk))
        << "the disk never came between two looks: " << logged.toStdString();

    // The first look found the folder out of reach; the save found the record and took it up.
    EXPECT_TRUE(said.startsWith(QStringLiteral("unconfirmed 1\nnot saved: "))) << said.toStdString();
    KeyValueStore after(disk + QStringLiteral("/Vantory/defaults.json"));
    EXPECT_EQ(SettingsJson::decode(after.data(key).value_or(QByteArray())).settings, users)
        << "the user's record was replaced";
    EXPECT_FALSE(after.contains(unconfirmed));
}

// Puts a settings file in place from outside, as a user restoring a back-up does: a new file renamed
// over the old one, or, given no bytes, the file removed.
void putInPlace(const QString& path, const std::optional<QByteArray>& bytes)
{
    if (!bytes) {
        ASSERT_TRUE(QFile::remove(path));
        return;
    }
    QFile file(path + QStringLiteral(".restored"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(*bytes), bytes->size());
    file.close();
    ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()), 0);
}

QByteArray fileHolding(const QJsonObject& members)
{
    return QJsonDocument(members).toJson();
}

QJsonObject recordFile(const VantorySettings& settings, bool unconfirmedMark = false)
{
    QJsonObject members{{key, KeyValueStore::storedForm(SettingsJson::encode(settings))}};
    if (unconfirmedMark)
        members.insert(unconfirmed, true);
    return members;
}

// A settings file put back or replaced while the store lives (restored from a back-up or a dotfiles
// checkout, after the store set an unreadable one aside) was never read, so it is never written
// over: the next write takes it up as a launch would and announces it. An update puts its change
// on top of it; a whole record (a save, a reset), made on the settings in use before, is not
// written, and says why in the user's words. What the store wrote itself, or the same record put
// back unchanged, takes the write as any other.
TEST_F(SettingsStoreTest, ARecordPutInPlaceFromOutsideIsTakenUpNeverReplaced)
{
    VantorySettings before = edited();
    before.calendars.calendarLinks = {CalendarLink{Uuid::create(), QStringLiteral("Team"), std::nullopt},
                                      CalendarLink{Uuid::create(), QStringLiteral("Partners"), std::nullopt}};
    VantorySettings restored = VantorySettings::defaults();
    restored.general.use24HourClock = true;
    restored.calendars.calendarLinks = {CalendarLink{Uuid::create(), QStringLiteral("Dotfiles"), std::nullopt}};
    const QByteArray garbage("{\"vantory.settings.v1\": cut off");
    const auto change = [](VantorySettings& s) { s.dismissedMeetingIDs.insert(QStringLiteral("hidden")); };
    const QString readText = QStringLiteral("Your settings could not be saved. Vantory has just read your settings, "
                                            "which were changed outside Vantory, and shows them now: make this "
                                            "change again.");
    // %1: the name the file is kept under, as found beside it.
    const QString unreadableText =
        QStringLiteral("Your settings could not be saved. The settings file Vantory has just found cannot be read. "
                       "Vantory keeps it aside as \"%1\", shows the default settings and removes no calendar link: "
                       "make this change again.");
    const QString removedText = QStringLiteral("Your settings could not be saved. Your settings were removed outside "
                                               "Vantory, and Vantory shows its default settings now: make this change "
                                               "again.");
    enum class Write { save, update, reset };
    const struct {
        const char* name;
        std::optional<QByteArray> atLaunch; // nothing: the store writes `before` first
        std::optional<QByteArray> putBack; // nothing: the file is removed
        std::optional<VantorySettings> found; // what is in use once taken up; nothing: not taken up
        bool unconfirmedAfter;
        QString refusal;
    } cases[] = {
        {"a good record put back after an unreadable one was set aside", garbage, fileHolding(recordFile(restored)),
         restored, false, readText},
        {"a good record put back, still marked unconfirmed", garbage, fileHolding(recordFile(restored, true)), restored,
         true, readText},
        {"the record replaced from outside", std::nullopt, fileHolding(recordFile(restored)), restored, false,
         readText},
        {"the record replaced by a file that cannot be read", std::nullopt, garbage, VantorySettings::defaults(), true,
         unreadableText},
        {"the record removed from outside", std::nullopt, std::nullopt, VantorySettings::defaults(), false,
         removedText},
        {"the same record written again", std::nullopt, fileHolding(recordFile(before)), std::nullopt, false, {}},
    };
    for (const auto& c : cases) {
        for (const Write write : {Write::save, Write::update, Write::reset}) {
            SCOPED_TRACE(testing::Message() << c.name << ", write " << int(write));
            store_.reset();
            defaults_.reset();
            ASSERT_TRUE(QDir(dir_.path()).removeRecursively() && QDir().mkpath(dir_.path()));
            if (c.atLaunch) {
                writeFileBeforeLaunch(*c.atLaunch);
            }
            SettingsStore& store = launch();
            if (!c.atLaunch) {
                ASSERT_EQ(store.save(before), std::nullopt);
            }
            const VantorySettings inUse = store.settings();
            QList<VantorySettings> announced;
            int readAgain = 0;
            QObject::connect(&store, &SettingsStore::settingsChanged,
                             [&](const VantorySettings& record) { announced.append(record); });
            QObject::connect(&store, &SettingsStore::storedSettingsReadAgain, [&] { ++readAgain; });

            putInPlace(filePath(), c.putBack);
            VantorySettings mine = inUse;
            change(mine);
            const std::optional<QString> error = write == Write::save     ? store.save(mine)
                                                 : write == Write::update ? store.update(change)
                                                                          : store.resetToDefaults(mine);
            QStringList aside =
                QDir(QFileInfo(filePath()).path()).entryList({QStringLiteral("defaults.json.corrupt-*")});
            aside.sort();

            if (!c.found) {
                // Nothing to take up: the write goes through.
                EXPECT_EQ(error, std::nullopt);
                EXPECT_EQ(readAgain, 0);
                EXPECT_EQ(store.settings(), mine);
                EXPECT_EQ(defaults().data(key), SettingsJson::encode(mine));
                continue;
            }
            EXPECT_EQ(readAgain, 1);
            ASSERT_FALSE(announced.isEmpty());
            EXPECT_EQ(announced.first(), *c.found);
            EXPECT_EQ(store.loadFailedToDecode(), c.unconfirmedAfter);
            VantorySettings foundChanged = *c.found;
            change(foundChanged);
            if (write == Write::update) {
                EXPECT_EQ(error, std::nullopt);
                EXPECT_EQ(store.settings(), foundChanged);
                EXPECT_EQ(defaults().data(key), SettingsJson::encode(foundChanged));
            } else {
                EXPECT_EQ(error,
                          c.refusal.contains(u"%1") && !aside.isEmpty() ? c.refusal.arg(aside.last()) : c.refusal);
                EXPECT_EQ(announced.size(), 1);
                EXPECT_EQ(store.settings(), *c.found);
                // What was put in place is still there: nothing wrote over it.
                if (c.putBack && c.found != VantorySettings::defaults()) {
                    EXPECT_EQ(defaults().data(key), SettingsJson::encode(*c.found));
                }
                // Taken up now, the record takes the next save as any other.
                ASSERT_EQ(store.save(foundChanged), std::nullopt);
                EXPECT_EQ(readAgain, 1);
            }
            // A file that could not be read is kept aside, never lost.
            const bool garbageAtLaunch = c.atLaunch.has_value(), garbagePutBack = c.putBack == garbage;
            EXPECT_EQ(aside.size(), int(garbageAtLaunch) + int(garbagePutBack));
            for (const QString& name : aside)
                EXPECT_EQ(readFile(QFileInfo(filePath()).path() + u'/' + name), garbage);

            SettingsStore& relaunched = launch();
            EXPECT_EQ(relaunched.settings(), foundChanged);
            EXPECT_EQ(relaunched.loadFailedToDecode(), c.unconfirmedAfter);
        }
    }
}

// Write failures: a read-only settings folder, and a settings folder whose path is taken by a file.
enum class Blocker { readOnlyFolder, folderIsAFile };

void PrintTo(Blocker blocker, std::ostream* out)
{
    *out << (blocker == Blocker::readOnlyFolder ? "read-only folder" : "folder is a file");
}

class SettingsStoreWriteFailureTest : public SettingsStoreTest, public ::testing::WithParamInterface<Blocker> {
protected:
    void TearDown() override { readOnly_.reset(); }

    std::optional<test::ReadOnlyFolder> readOnly_;
};

TEST_P(SettingsStoreWriteFailureTest, FailedWritesAreReportedAndChangeNothing)
{
    const QString folder = QFileInfo(filePath()).path();
    if (GetParam() == Blocker::readOnlyFolder) {
        // An unreadable value waits for its back-up, which must not happen half-way either.
        storeBeforeLaunch(key, QByteArray("unreadable"));
        readOnly_.emplace(folder);
        if (!readOnly_->failure().isEmpty())
            GTEST_SKIP() << "the settings folder cannot be made read-only: " << readOnly_->failure().toStdString();
    } else {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    }
    const QByteArray before = readFile(filePath());

    test::ScopedLogCapture log;
    SettingsStore& store = launch();
    const VantorySettings initial = store.settings();
    const bool initialFlag = store.loadFailedToDecode();
    int announcements = 0;
    QObject::connect(&store, &SettingsStore::settingsChanged, [&] { ++announcements; });

    const std::optional<QString> errors[] = {
        store.save(edited()),
        store.update([](VantorySettings& s) { s.general.daysAhead = 3; }),
        store.resetToDefaults(edited()),
    };
    for (const std::optional<QString>& error : errors) {
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->startsWith(QStringLiteral("Your settings could not be saved."))) << error->toStdString();
    }
    EXPECT_EQ(store.settings(), initial);
    EXPECT_EQ(store.loadFailedToDecode(), initialFlag);
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(readFile(filePath()), before);
    if (GetParam() == Blocker::folderIsAFile) {
        EXPECT_EQ(readFile(folder), QByteArray("not a folder"));
    }
}

INSTANTIATE_TEST_SUITE_P(Blockers, SettingsStoreWriteFailureTest,
                         ::testing::Values(Blocker::readOnlyFolder, Blocker::folderIsAFile), [](const auto& info) {
                             return info.param == Blocker::readOnlyFolder ? "ReadOnlyFolder" : "FolderIsAFile";
                         });

} // namespace
} // namespace vantory
