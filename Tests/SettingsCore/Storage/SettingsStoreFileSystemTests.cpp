#include "SettingsCore/Storage/SettingsJson.h"
#include "SettingsCore/Storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <utility>

namespace vantory {
namespace {

const QString key = QStringLiteral("vantory.settings.v1");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings store in a process of its own, on a file system of another kind (KillAtRename.c,
// preloaded), saving when told: SettingsStoreLauncher --saves.
class LaunchedStore {
public:
    LaunchedStore(const QString& file, const QList<std::pair<QString, QString>>& environment)
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VANTORY_KILL_AT_RENAME));
        for (const auto& [name, value] : environment)
            variables.insert(name, value);
        process_.setProcessEnvironment(variables);
        process_.start(QStringLiteral(VANTORY_SETTINGS_STORE_LAUNCHER), {file, QStringLiteral("--saves")});
    }
    ~LaunchedStore()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10'000))
            process_.kill();
    }

    // The next line it printed; empty when it printed none for a long while or ended.
    QString line()
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(30'000))
                return {};
        return QString::fromUtf8(process_.readLine()).chopped(1);
    }

    // Reads up to "ready": what it said of the store it made.
    QStringList started()
    {
        QStringList said;
        for (QString next = line(); !next.isEmpty() && next != QLatin1String("ready"); next = line())
            said.append(next);
        return said;
    }

    // Saves the settings in use with `daysAhead` changed; what it printed up to the outcome.
    QStringList save(int daysAhead)
    {
        process_.write(QByteArrayLiteral("save ") + QByteArray::number(daysAhead) + '\n');
        QStringList said;
        for (QString next = line(); !next.isEmpty(); next = line()) {
            said.append(next);
            if (next == QLatin1String("saved") || next.startsWith(QLatin1String("not saved: ")))
                break;
        }
        return said;
    }

    // Sets another key of the file to true, beside the store; what it printed.
    QString set(const QString& otherKey)
    {
        process_.write("set " + otherKey.toUtf8() + '\n');
        return line();
    }

    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    QProcess process_;
};

QByteArray fileHolding(const VantorySettings& settings)
{
    return QJsonDocument(QJsonObject{{key, KeyValueStore::storedForm(SettingsJson::encode(settings))}}).toJson();
}

// A store on a file system with one-second times has saved; then a record with another number of
// days was put in place as an editor saves, over the file the store had just written with the same
// size: same inode, same size and the same times. `restored` is that record, `bytes` what was written.
class RecordPutInPlaceWithinTheSecond : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(store.started(), QStringList{QStringLiteral("unconfirmed 0")}) << store.errors().toStdString();
        ASSERT_EQ(store.save(3), QStringList{QStringLiteral("saved")}) << store.errors().toStdString();
        restored.general.daysAhead = 4;
        bytes = fileHolding(restored);
        struct stat before { };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
        ASSERT_EQ(bytes.size(), before.st_size) << "the record put in place would differ in size";
        {
            QFile inPlace(file);
            ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite) && inPlace.write(bytes) == bytes.size());
        }
        struct stat after { };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);
    }

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Vantory/defaults.json");
    LaunchedStore store{file, {{QStringLiteral("VANTORY_FILE_SYSTEM_WITHOUT"), QStringLiteral("times")}}};
    VantorySettings restored = VantorySettings::defaults();
    QByteArray bytes;
};

// On a file system with one-second times (ext2 with small inodes, FAT, some network file systems),
// a record put in place within the second after the store's own write keeps the file's inode, size
// and times: the store tells it by what the file holds, takes it up and does not write over it.
TEST_F(RecordPutInPlaceWithinTheSecond, ARecordPutInPlaceWithinTheSecondOfTheStoresWriteIsNeverWrittenOver)
{
    EXPECT_EQ(store.save(5),
              (QStringList{QStringLiteral("read again"),
                           QStringLiteral("not saved: Your settings could not be saved. Vantory has just read your "
                                          "settings, which were changed outside Vantory, and shows them now: make "
                                          "this change again.")}))
        << store.errors().toStdString();
    EXPECT_EQ(readFile(file), bytes) << "the record put in place was written over";
    // Taken up, it takes the next save.
    EXPECT_EQ(store.save(6), QStringList{QStringLiteral("saved")});
}

// The same on the write side: a write of another key of the file (the reminders' state, saved
// every minute) after a record was put in place within the second compares what the file holds,
// reads the record put in place and writes it back with its own key, rather than the store's
// record it last wrote.
TEST_F(RecordPutInPlaceWithinTheSecond, AnotherKeysWriteWithinTheSecondKeepsTheRecordPutInPlace)
{
    const QString otherKey = QStringLiteral("vantory.notificationState");
    ASSERT_EQ(store.set(otherKey), QStringLiteral("set")) << store.errors().toStdString();
    const QJsonObject written = QJsonDocument::fromJson(readFile(file)).object();
    EXPECT_EQ(written.value(key), KeyValueStore::storedForm(SettingsJson::encode(restored)))
        << "the record put in place was written over";
    EXPECT_EQ(written.value(otherKey), QJsonValue(true));
}

// A write of the store's own that fails half-way (the file given a second name, then the rename
// refused, as in an append-only folder) touches the file's times without changing it: that is no
// new version found. Every save says the real reason, and nothing is taken up.
TEST(SettingsStoreFileSystemTest, AWriteOfItsOwnThatFailedHalfWayIsNoVersionFound)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Vantory");
    const QString file = folder + QStringLiteral("/defaults.json");
    const QByteArray garbage("{\"vantory.settings.v1\": cut off");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write(garbage) == garbage.size());
    }
    LaunchedStore store(file, {{QStringLiteral("VANTORY_FAIL_RENAME"), QStringLiteral("defaults.json")}});
    ASSERT_EQ(store.started(), QStringList{QStringLiteral("unconfirmed 1")}) << store.errors().toStdString();
    for (int save = 1; save <= 3; ++save) {
        SCOPED_TRACE(save);
        const QStringList said = store.save(save);
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.first().startsWith(
            QStringLiteral("not saved: Your settings could not be saved. Could not write %1: ").arg(file)))
            << said.first().toStdString();
    }
    EXPECT_EQ(readFile(file), garbage);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("defaults.json.corrupt-*")}), QStringList());
}

} // namespace
} // namespace vantory
