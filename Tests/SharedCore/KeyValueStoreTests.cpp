#include "SharedCore/KeyValueStore.h"

#include "TestSupport/HeedingFolderModes.h"
#include "TestSupport/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <ostream>

using namespace vantory;

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.path() + QStringLiteral("/Vantory/defaults.json"); }
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) const
    {
        QDir().mkpath(dir.path() + QStringLiteral("/Vantory"));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace

TEST_F(KeyValueStoreTest, ValuesKeepTheirKindAcrossReload)
{
    {
        KeyValueStore store(path());
        ASSERT_FALSE(store.set(QStringLiteral("data"), QByteArray("{\"a\":1}\x00\xff", 9)));
        ASSERT_FALSE(store.set(QStringLiteral("text"), QStringLiteral("héllo")));
        ASSERT_FALSE(store.set(QStringLiteral("flag"), true));
        ASSERT_FALSE(store.set(QStringLiteral("count"), 42.0));
    }
    KeyValueStore reloaded(path());
    EXPECT_EQ(reloaded.data(QStringLiteral("data")), QByteArray("{\"a\":1}\x00\xff", 9));
    EXPECT_EQ(reloaded.string(QStringLiteral("text")), QStringLiteral("héllo"));
    EXPECT_EQ(reloaded.boolean(QStringLiteral("flag")), true);
    EXPECT_EQ(reloaded.number(QStringLiteral("count")), 42.0);
    // A value of another kind is not silently converted.
    EXPECT_FALSE(reloaded.string(QStringLiteral("data")));
    EXPECT_FALSE(reloaded.boolean(QStringLiteral("count")));
    EXPECT_FALSE(reloaded.data(QStringLiteral("missing")));

    ASSERT_FALSE(reloaded.remove(QStringLiteral("text")));
    EXPECT_FALSE(KeyValueStore(path()).contains(QStringLiteral("text")));
}

TEST_F(KeyValueStoreTest, FileIsPrivateToTheUser)
{
    KeyValueStore store(path());
    ASSERT_FALSE(store.set(QStringLiteral("k"), QStringLiteral("v")));
    const auto permissions = QFile::permissions(path());
    EXPECT_EQ(
        permissions
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    EXPECT_TRUE(permissions & QFileDevice::WriteOwner);
}

TEST_F(KeyValueStoreTest, InterruptedWriteLeavesTheOldFileWhole)
{
    KeyValueStore store(path());
    ASSERT_FALSE(store.set(QStringLiteral("k"), QStringLiteral("old")));
    const QByteArray before = fileBytes();
    {
        // A writer that dies before committing: its temporary file never replaces ours.
        QSaveFile writer(path());
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
        writer.write("{\"k\": \"half");
    }
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(KeyValueStore(path()).string(QStringLiteral("k")), QStringLiteral("old"));
}

TEST_F(KeyValueStoreTest, UnparsableFileIsMovedAsideNeverOverwritten)
{
    const QByteArray damaged = "{\"vantory.settings.v1\": {\"data\": \"e30=\"}, trunc";
    writeFile(damaged);
    KeyValueStore store(path());
    EXPECT_FALSE(store.contains(QStringLiteral("vantory.settings.v1")));
    ASSERT_FALSE(store.set(QStringLiteral("k"), true));

    const QStringList aside = QDir(dir.path() + QStringLiteral("/Vantory"))
                                  .entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.path() + QStringLiteral("/Vantory/") + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_EQ(KeyValueStore(path()).boolean(QStringLiteral("k")), true);
}

TEST_F(KeyValueStoreTest, TopLevelArrayCountsAsUnparsable)
{
    writeFile("[1, 2]");
    KeyValueStore store(path());
    ASSERT_FALSE(store.set(QStringLiteral("k"), true));
    EXPECT_EQ(
        QDir(dir.path() + QStringLiteral("/Vantory")).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files).size(),
        1);
}

TEST_F(KeyValueStoreTest, FailedWriteIsReportedAndMemoryUnchanged)
{
    KeyValueStore store(path());
    ASSERT_FALSE(store.set(QStringLiteral("k"), QStringLiteral("saved")));
    // A directory where the file's temporary sibling would go makes every write fail, even as root.
    KeyValueStore blocked(dir.path() + QStringLiteral("/Vantory/defaults.json/inner.json"));
    EXPECT_TRUE(blocked.set(QStringLiteral("k"), true).has_value());

    if (::geteuid() != 0) {
        QFile::setPermissions(dir.path() + QStringLiteral("/Vantory"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const auto error = store.set(QStringLiteral("k"), QStringLiteral("lost?"));
        QFile::setPermissions(dir.path() + QStringLiteral("/Vantory"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(error.has_value());
        EXPECT_FALSE(error->isEmpty());
        EXPECT_EQ(store.string(QStringLiteral("k")), QStringLiteral("saved"));
        EXPECT_EQ(KeyValueStore(path()).string(QStringLiteral("k")), QStringLiteral("saved"));
    }
}

TEST_F(KeyValueStoreTest, TwoObjectsOnOneFileNeverWriteBackEachOthersStaleKeys)
{
    KeyValueStore settings(path());
    ASSERT_FALSE(settings.set(QStringLiteral("settings"), QStringLiteral("v1")));
    // The same file under another spelling, as a second store of the process would open it.
    KeyValueStore history(dir.path() + QStringLiteral("/Vantory/../Vantory/defaults.json"));
    EXPECT_EQ(history.string(QStringLiteral("settings")), QStringLiteral("v1"));
    ASSERT_FALSE(history.set(QStringLiteral("history"), QStringLiteral("h1")));
    ASSERT_FALSE(settings.set(QStringLiteral("settings"), QStringLiteral("v2")));

    const KeyValueStore reader(path());
    EXPECT_EQ(reader.string(QStringLiteral("settings")), QStringLiteral("v2"));
    EXPECT_EQ(reader.string(QStringLiteral("history")), QStringLiteral("h1"));
    EXPECT_EQ(settings.string(QStringLiteral("history")), QStringLiteral("h1"));
}

TEST_F(KeyValueStoreTest, FileChangedByAnotherWriterIsReadAgainBeforeTheNextWrite)
{
    KeyValueStore store(path());
    ASSERT_FALSE(store.set(QStringLiteral("mine"), QStringLiteral("a")));
    // Another process (an older copy, the user's editor) replaces the file.
    writeFile(R"({"mine": "a", "theirs": "b"})");
    EXPECT_EQ(store.string(QStringLiteral("theirs")), QStringLiteral("b"));
    writeFile(R"({"mine": "a", "theirs": "c"})");
    ASSERT_FALSE(store.set(QStringLiteral("mine"), QStringLiteral("z")));
    const QJsonObject stored = QJsonDocument::fromJson(fileBytes()).object();
    EXPECT_EQ(stored.value(QStringLiteral("theirs")).toString(), QStringLiteral("c"));
    EXPECT_EQ(stored.value(QStringLiteral("mine")).toString(), QStringLiteral("z"));
}

TEST_F(KeyValueStoreTest, DamageFoundByOneObjectIsKnownToTheOthers)
{
    writeFile("{not json");
    KeyValueStore first(path());
    EXPECT_TRUE(first.foundUnreadableFile());
    KeyValueStore second(path());
    ASSERT_FALSE(second.set(QStringLiteral("k"), true));
    // The damaged file was moved aside once, not once per object, and both still know it was damaged.
    EXPECT_EQ(
        QDir(dir.path() + QStringLiteral("/Vantory")).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files).size(),
        1);
    EXPECT_TRUE(second.foundUnreadableFile());
    EXPECT_EQ(first.boolean(QStringLiteral("k")), true);
}

TEST_F(KeyValueStoreTest, OnlyARegularFileIsReadAnythingElseIsMovedAsideUnfollowed)
{
    const QString folder = dir.path() + QStringLiteral("/Vantory");
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
    const QString target = elsewhere + QStringLiteral("/defaults.json");
    const auto kind = [](const QString& entry) -> std::optional<mode_t> {
        struct stat info { };
        if (::lstat(QFile::encodeName(entry).constData(), &info) != 0)
            return std::nullopt;
        return info.st_mode & S_IFMT;
    };
    const struct {
        const char* name;
        bool link;
        std::function<bool()> make;
    } cases[] = {
        // Opening a FIFO for reading would wait for a writer forever.
        {"FIFO", false, [&] { return ::mkfifo(QFile::encodeName(path()).constData(), 0600) == 0; }},
        {"link to a FIFO elsewhere", true,
         [&] { return ::mkfifo(QFile::encodeName(target).constData(), 0600) == 0 && QFile::link(target, path()); }},
        {"link to a folder elsewhere", true, [&] { return QDir().mkpath(target) && QFile::link(target, path()); }},
        {"folder", false, [&] { return QDir().mkpath(path()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir(elsewhere).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
        ASSERT_TRUE(c.make());
        const std::optional<mode_t> targetKind = kind(target);

        KeyValueStore store(path());
        EXPECT_TRUE(store.foundUnreadableFile());
        ASSERT_EQ(store.set(QStringLiteral("k"), true), std::nullopt);

        const QFileInfo written(path());
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(written.isFile());
        EXPECT_EQ(QJsonDocument::fromJson(fileBytes()).object(), (QJsonObject{{QStringLiteral("k"), true}}));
        // The odd entry itself went aside, whatever it pointed at.
        const QStringList aside = QDir(folder).entryList({QStringLiteral("defaults.json.corrupt-*")},
                                                         QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(QFileInfo(folder + u'/' + aside.first()).isSymLink(), c.link);
        // Nothing was made or changed outside the settings folder.
        EXPECT_EQ(kind(target), targetKind);
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  targetKind ? QStringList{QStringLiteral("defaults.json")} : QStringList());
    }
}

// A settings file that is a link whose target cannot be reached (a dotfiles disk not mounted yet)
// is no damaged file and no missing one: nothing is moved aside, written in its place or made
// where it leads, a write fails saying so, and once the target can be reached it is read and
// written through the link.
TEST_F(KeyValueStoreTest, ALinkedFileThatCannotBeReachedIsNeitherMovedAsideNorWrittenOver)
{
    const QString folder = dir.path() + QStringLiteral("/Vantory");
    const QString disk = dir.path() + QStringLiteral("/disk"), off = dir.path() + QStringLiteral("/off");
    const QString target = disk + QStringLiteral("/defaults.json");
    const auto rename = [](const QString& from, const QString& to) { return QDir().rename(from, to); };
    const auto mode = [](const QString& at, int bits) { return ::chmod(QFile::encodeName(at).constData(), bits) == 0; };
    const struct {
        const char* name;
        std::function<bool()> make, mend;
        const char* why;
    } cases[] = {
        {"a link to a disk not mounted yet", [&] { return QFile::link(target, path()) && rename(disk, off); },
         [&] { return rename(off, disk); }, "it is a link to a place that does not exist"},
        {"a link to a file not made yet", [&] { return QFile::link(target, path()) && rename(target, off); },
         [&] { return rename(off, target); }, "it is a link to a place that does not exist"},
        {"a link into a folder the user may not open", [&] { return QFile::link(target, path()) && mode(disk, 0); },
         [&] { return mode(disk, 0700); }, "it is a link into a folder you are not allowed to open"},
        {"a link loop",
         [&] {
             return QFile::link(path(), folder + QStringLiteral("/loop"))
                    && QFile::link(folder + QStringLiteral("/loop"), path());
         },
         [&] {
             return QFile::remove(folder + QStringLiteral("/loop"))
                    && QFile::link(target, folder + QStringLiteral("/loop"));
         },
         "it is a link that leads round in a circle"},
    };
    const QByteArray record = "{\"k\": \"the user's\"}";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& place : {folder, disk, off})
            ASSERT_TRUE(QDir(place).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(disk));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(record) == record.size());
        file.close();
        ASSERT_TRUE(c.make());
        const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);

        const std::optional<QString> failure = test::runHeedingFolderModes([&] {
            KeyValueStore store(path());
            EXPECT_TRUE(store.foundUnreadableFile());
            EXPECT_EQ(store.snapshot().unreachable, (UnreachableFolder{path(), QString::fromUtf8(c.why), true}));
            const std::optional<QString> error = store.set(QStringLiteral("k"), true);
            ASSERT_TRUE(error);
            EXPECT_EQ(*error, QStringLiteral("Could not write %1: the file %1 cannot be reached (%2).")
                                  .arg(path(), QString::fromUtf8(c.why)));
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), entries)
                << "something was moved aside or made";
            EXPECT_TRUE(QFileInfo(path()).isSymLink());

            ASSERT_TRUE(c.mend());
            EXPECT_EQ(store.snapshot().unreachable, std::nullopt);
            EXPECT_EQ(store.string(QStringLiteral("k")), QStringLiteral("the user's"));
            EXPECT_EQ(store.set(QStringLiteral("more"), true), std::nullopt);
        });
        ASSERT_EQ(failure, std::nullopt) << failure->toStdString();
        EXPECT_TRUE(QFileInfo(path()).isSymLink()) << "the link was replaced";
        KeyValueStore reread(target);
        EXPECT_EQ(reread.string(QStringLiteral("k")), QStringLiteral("the user's"));
        EXPECT_EQ(reread.boolean(QStringLiteral("more")), true);
    }
}

namespace {

// What any write leaves behind: a new file (a new inode) renamed over the old one (the folder
// changes too).
struct Footprint {
    ino_t inode = 0;
    qint64 modifiedNSecs = 0;
    qint64 folderModifiedNSecs = 0;
    bool exists = false;

    static Footprint of(const QString& path)
    {
        struct stat file {
        }, folder{};
        Footprint footprint;
        if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0)
            footprint.folderModifiedNSecs = qint64(folder.st_mtim.tv_sec) * 1'000'000'000 + folder.st_mtim.tv_nsec;
        if (::stat(QFile::encodeName(path).constData(), &file) == 0) {
            footprint.exists = true;
            footprint.inode = file.st_ino;
            footprint.modifiedNSecs = qint64(file.st_mtim.tv_sec) * 1'000'000'000 + file.st_mtim.tv_nsec;
        }
        return footprint;
    }
    friend bool operator==(const Footprint&, const Footprint&) = default;
    friend void PrintTo(const Footprint& f, std::ostream* os)
    {
        *os << "inode " << f.inode << ", modified " << f.modifiedNSecs << ", folder modified " << f.folderModifiedNSecs
            << (f.exists ? "" : ", no file");
    }
};

} // namespace

TEST_F(KeyValueStoreTest, ChangeThatLeavesTheRecordAsStoredWritesNothing)
{
    KeyValueStore store(path());
    // Nothing to remove from a file that is not there: no file is made.
    ASSERT_EQ(store.remove(QStringLiteral("absent")), std::nullopt);
    EXPECT_FALSE(QFile::exists(path()));

    const QByteArray state("{\"reminderStates\":{}}");
    ASSERT_EQ(store.apply({{QStringLiteral("data"), state},
                           {QStringLiteral("text"), QStringLiteral("v")},
                           {QStringLiteral("flag"), true},
                           {QStringLiteral("count"), 42.0}}),
              std::nullopt);
    const QByteArray bytes = fileBytes();
    const Footprint written = Footprint::of(path());
    ASSERT_TRUE(written.exists);

    const struct {
        const char* name;
        QList<KeyValueStore::Change> changes;
    } unchanged[] = {
        {"same data", {{QStringLiteral("data"), QByteArray(state)}}},
        {"same text", {{QStringLiteral("text"), QStringLiteral("v")}}},
        {"same Boolean", {{QStringLiteral("flag"), true}}},
        {"same number", {{QStringLiteral("count"), 42.0}}},
        {"absent key removed", {{QStringLiteral("absent"), std::nullopt}}},
        {"changed and changed back",
         {{QStringLiteral("text"), QStringLiteral("w")},
          {QStringLiteral("extra"), true},
          {QStringLiteral("text"), QStringLiteral("v")},
          {QStringLiteral("extra"), std::nullopt}}},
        {"stored member written back",
         {{QStringLiteral("count"), std::nullopt, *store.storedMember(QStringLiteral("count"))}}},
    };
    for (const auto& c : unchanged) {
        ASSERT_EQ(store.apply(c.changes), std::nullopt) << c.name;
        EXPECT_EQ(Footprint::of(path()), written) << c.name;
    }
    EXPECT_EQ(fileBytes(), bytes);

    // A real change is written, also after a run of equal ones.
    ASSERT_EQ(store.set(QStringLiteral("flag"), false), std::nullopt);
    EXPECT_NE(Footprint::of(path()).inode, written.inode);
    EXPECT_EQ(KeyValueStore(path()).boolean(QStringLiteral("flag")), false);
}

TEST_F(KeyValueStoreTest, UnreadableFileIsMovedAsideEvenByAChangeThatAddsNothing)
{
    writeFile("{not json");
    KeyValueStore store(path());
    ASSERT_EQ(store.remove(QStringLiteral("absent")), std::nullopt);
    EXPECT_EQ(
        QDir(dir.path() + QStringLiteral("/Vantory")).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files).size(),
        1);
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes()).object(), QJsonObject());
}

TEST_F(KeyValueStoreTest, ALinkToARegularFileIsReadAndWrittenThroughAndStays)
{
    // As a dotfile manager leaves it: the settings file is a relative link into the user's own folder.
    const QString dotfiles = dir.path() + QStringLiteral("/dotfiles");
    const QString target = dotfiles + QStringLiteral("/vantory.json");
    const QString linkText = QStringLiteral("../dotfiles/vantory.json");
    ASSERT_TRUE(QDir().mkpath(dotfiles) && QDir().mkpath(dir.path() + QStringLiteral("/Vantory")));
    const auto writeTarget = [&](const QByteArray& bytes) {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    const auto targetObject = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    };
    writeTarget(R"({"theirs": "kept"})");
    ASSERT_EQ(::symlink(linkText.toUtf8().constData(), QFile::encodeName(path()).constData()), 0);

    KeyValueStore store(path());
    EXPECT_FALSE(store.foundUnreadableFile());
    EXPECT_EQ(store.string(QStringLiteral("theirs")), QStringLiteral("kept"));
    ASSERT_EQ(store.set(QStringLiteral("mine"), true), std::nullopt);

    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(path()), QFileInfo(target).canonicalFilePath());
    EXPECT_EQ(targetObject(),
              (QJsonObject{{QStringLiteral("theirs"), QStringLiteral("kept")}, {QStringLiteral("mine"), true}}));
    EXPECT_EQ(QFile::permissions(target) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // The user's editor changes the target in place: the link itself is untouched, yet the next
    // read and write see the change.
    writeTarget(R"({"theirs": "edited", "mine": true})");
    EXPECT_EQ(store.string(QStringLiteral("theirs")), QStringLiteral("edited"));
    ASSERT_EQ(store.set(QStringLiteral("more"), 1.0), std::nullopt);
    EXPECT_EQ(targetObject().value(QStringLiteral("theirs")).toString(), QStringLiteral("edited"));
    EXPECT_EQ(KeyValueStore(path()).number(QStringLiteral("more")), 1.0);

    // Nothing was moved aside and no temporary file is left on either side of the link.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/Vantory"))
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("defaults.json")});
    EXPECT_EQ(QDir(dotfiles).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("vantory.json")});
}

// A full disk, for real: a small file system of the test's own, filled up before the write. The
// write fails with the system's reason and the previous file stays byte for byte, for a record
// within a write buffer as for one larger, and when only a part of the record would fit.
TEST_F(KeyValueStoreTest, AFullDiskFailsTheWriteAndKeepsThePreviousFileByteForByte)
{
    const QString folder = dir.path() + QStringLiteral("/Vantory");
    const struct {
        const char* name;
        qsizetype bytes;
        qint64 leaveFree;
    } cases[] = {
        {"tiny record, nothing free", 8, 0},
        {"record larger than a write buffer, nothing free", 40 * 1024, 0},
        {"record larger than the room left", 40 * 1024, 12 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SmallFileSystem disk(folder);
        VANTORY_REQUIRE_SMALL_FILE_SYSTEM(disk);
        KeyValueStore store(path());
        ASSERT_EQ(store.set(QStringLiteral("settings"), QStringLiteral("before")), std::nullopt);
        ASSERT_EQ(store.set(QStringLiteral("history"), QByteArray("joined")), std::nullopt);
        const QByteArray before = fileBytes();
        ASSERT_TRUE(disk.fill(c.leaveFree));

        const std::optional<QString> error = store.set(QStringLiteral("settings"), QString(c.bytes, u'x'));
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QStringLiteral("No space left on device"))) << error->toStdString();
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(store.string(QStringLiteral("settings")), QStringLiteral("before"));
        EXPECT_EQ(store.data(QStringLiteral("history")), QByteArray("joined"));
        // No temporary file is left to fill the disk further.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("defaults.json"), QStringLiteral("filler")}));
    }
}

// A damaged settings file on a disk that is full: the write that would replace it fails, and the
// damaged file must still be there under its own name, so that the next launch finds it
// unreadable again rather than finding no file at all, which reads as a first launch. Once there
// is room, the write keeps it aside and replaces it.
TEST_F(KeyValueStoreTest, AnUnreadableFileStaysUnderItsNameUntilAWriteHasReplacedIt)
{
    const QString folder = dir.path() + QStringLiteral("/Vantory");
    test::SmallFileSystem disk(folder);
    VANTORY_REQUIRE_SMALL_FILE_SYSTEM(disk);
    const QByteArray damaged = "{\"vantory.settings.v1\": {\"data\": \"e30=\"}, trunc";
    writeFile(damaged);
    ASSERT_TRUE(disk.fill());
    const auto entries = [&] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    {
        KeyValueStore store(path());
        ASSERT_TRUE(store.foundUnreadableFile());
        const std::optional<QString> error = store.set(QStringLiteral("vantory.settings.v1.unconfirmed"), true);
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QStringLiteral("No space left on device"))) << error->toStdString();
        EXPECT_EQ(fileBytes(), damaged);
        EXPECT_EQ(entries(), (QStringList{QStringLiteral("defaults.json"), QStringLiteral("filler")}));
        // Still unreadable for this run: the next write tries again.
        EXPECT_TRUE(store.set(QStringLiteral("k"), true).has_value());
        EXPECT_EQ(fileBytes(), damaged);
    }
    // The next launch.
    {
        KeyValueStore store(path());
        EXPECT_TRUE(store.foundUnreadableFile());
        ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/filler")));
        ASSERT_EQ(store.set(QStringLiteral("k"), true), std::nullopt);
    }
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes()).object(), (QJsonObject{{QStringLiteral("k"), true}}));
    const QStringList aside = QDir(folder).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder + u'/' + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
}

// A write cut off by a kill leaves its temporary file beside the settings file (and beside the
// file a link leads to). Such leftovers go at launch and at the next write, also when the settings
// folder is a link to the user's dotfiles; no other file is touched, and a link named like a
// temporary is neither removed nor followed.
TEST_F(KeyValueStoreTest, TemporariesOfCutOffWritesGoAtLaunchAndAtTheNextWrite)
{
    const QString folder = dir.path() + QStringLiteral("/Vantory");
    const QString dotfiles = dir.path() + QStringLiteral("/dotfiles");
    const QString linkedFolder = dotfiles + QStringLiteral("/Vantory");
    const QString outside = dir.path() + QStringLiteral("/outside.json");
    const QStringList leftovers{
        folder + QStringLiteral("/defaults.json.tmp-1w5e11264sgsf"),
        folder + QStringLiteral("/defaults.json.tmp-0"),
        dotfiles + QStringLiteral("/vantory.json.tmp-3k2l9"),
    };
    const QStringList others{
        folder + QStringLiteral("/defaults.json.corrupt-20251201T090000Z"),
        folder + QStringLiteral("/defaults.json.tmp-"),
        folder + QStringLiteral("/defaults.json.tmp-ABC"),
        folder + QStringLiteral("/defaults.json.tmp-1w5e11264sgsf0"),
        folder + QStringLiteral("/defaults.json.tmp-abc.bak"),
        folder + QStringLiteral("/defaults.jsontmp-abc"),
        folder + QStringLiteral("/other.json.tmp-abc"),
        folder + QStringLiteral("/notes.txt"),
        dotfiles + QStringLiteral("/other.json.tmp-abc"),
    };
    const QString link = folder + QStringLiteral("/defaults.json.tmp-link");
    const auto launch = [](KeyValueStore& store) { store.removeLeftovers(); };
    const auto nextWrite = [](KeyValueStore& store) { ASSERT_EQ(store.set(QStringLiteral("k"), false), std::nullopt); };
    enum class Link { none, file, folder };
    const struct {
        const char* name;
        Link link;
        std::function<void(KeyValueStore&)> moment;
    } cases[] = {
        {"launch", Link::none, launch},
        {"next write", Link::none, nextWrite},
        {"launch through a link", Link::file, launch},
        {"next write through a link", Link::file, nextWrite},
        {"launch in a linked folder", Link::folder, launch},
        {"next write in a linked folder", Link::folder, nextWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link first: removing a linked folder recursively would empty the folder it leads to.
        QFile::remove(folder);
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir(dotfiles).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(dotfiles));
        const bool made = c.link == Link::folder ? QDir().mkpath(linkedFolder) && QFile::link(linkedFolder, folder)
                                                 : QDir().mkpath(folder);
        ASSERT_TRUE(made);
        if (c.link == Link::file) {
            const QFileInfo target(dotfiles + QStringLiteral("/vantory.json"));
            writeFile("{}");
            ASSERT_TRUE(QFile::rename(path(), target.filePath()) && QFile::link(target.filePath(), path()));
        } else {
            writeFile("{}");
        }
        const bool atWrite = QByteArray(c.name).startsWith("next write");
        std::optional<KeyValueStore> store;
        if (atWrite) {
            // Made and read before the leftovers appear: only the write can find them.
            store.emplace(path());
            store->removeLeftovers();
            EXPECT_FALSE(store->contains(QStringLiteral("k")));
        }
        for (const QString& file : leftovers + others) {
            QFile made(file);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly) && made.write("{\"half") == 6) << file.toStdString();
        }
        QFile target(outside);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate) && target.write("theirs") == 6);
        target.close();
        ASSERT_TRUE(QFile::link(outside, link));
        if (!store)
            store.emplace(path());

        c.moment(*store);

        for (const QString& file : leftovers) {
            // A link's target folder holds no temporary of ours when the file is not linked.
            const bool ours = c.link == Link::file || !file.startsWith(dotfiles);
            EXPECT_EQ(QFileInfo::exists(file), !ours) << file.toStdString();
        }
        for (const QString& file : others)
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        QFile read(outside);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), "theirs");
        store.reset();
        ASSERT_TRUE(QFile::remove(outside));
    }
}

namespace {

// The unreadable entry the tests put in the settings file's place: a damaged file, or a folder.
struct UnreadableEntry {
    bool isFolder = false;
    static inline const QByteArray bytes = "{\"vantory.settings.v1\": {\"data\": \"e30=\"}, trunc";

    bool make(const QString& at) const
    {
        if (isFolder)
            return QDir().mkpath(at) && write(at + QStringLiteral("/note"));
        return write(at);
    }
    bool isAt(const QString& at) const
    {
        if (isFolder)
            return QFileInfo(at).isDir() && !QFileInfo(at).isSymLink() && read(at + QStringLiteral("/note")) == bytes;
        return QFileInfo(at).isFile() && read(at) == bytes;
    }
    // Whether it is kept beside the file at `path` under a ".corrupt-" name.
    bool isKeptAside(const QString& path) const
    {
        const QFileInfo file(path);
        const QStringList aside = QDir(file.path())
                                      .entryList({file.fileName() + QStringLiteral(".corrupt-*")},
                                                 QDir::AllEntries | QDir::System | QDir::Hidden);
        return std::any_of(aside.cbegin(), aside.cend(),
                           [&](const QString& name) { return isAt(file.path() + u'/' + name); });
    }

private:
    static bool write(const QString& at)
    {
        QFile file(at);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray read(const QString& at)
    {
        QFile file(at);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// What the folder of the settings file holds, for messages.
std::string entriesBeside(const QString& path)
{
    return QDir(QFileInfo(path).path())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
        .join(QStringLiteral(", "))
        .toStdString();
}

// Sets `key` in the file at `path` from a process of its own, with Tests/Helpers/KillAtRename.c
// preloaded and set by the environment variables `interposer`, and waits for it to end.
void writeInAProcessOfItsOwn(QProcess& writer, const QString& path, const QString& key,
                             const QList<std::pair<QString, QString>>& interposer)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VANTORY_KILL_AT_RENAME));
    for (const auto& [name, value] : interposer)
        environment.insert(name, value);
    writer.setProcessEnvironment(environment);
    writer.start(QStringLiteral(VANTORY_KEY_VALUE_STORE_WRITER), {path, key});
    ASSERT_TRUE(writer.waitForFinished(10'000));
}

} // namespace

// A write that replaces an unreadable settings entry, cut off by a kill at each of its renames,
// on a file system with hard links and an exchange of two names, and on ones without either or
// both (exFAT has neither). Whatever the moment, the next launch finds the unreadable entry
// still in place (and keeps the settings unconfirmed) or the whole new file, never an empty
// place that would read as a first launch; the entry itself is never lost, and once the next
// write is done it is kept under a ".corrupt-" name, with no temporary left.
TEST_F(KeyValueStoreTest, AWriteReplacingAnUnreadableEntryCutOffAtAnyRenameLeavesNoEmptyPlace)
{
    const QString folder = dir.path() + QStringLiteral("/Vantory");
    const QString key = QStringLiteral("vantory.settings.v1.unconfirmed");
    const struct {
        const char* name;
        UnreadableEntry entry;
        const char* without;
        // Whether it tries the exchange and, refused, takes the new file back to its temporary name.
        bool exchangeRefused;
    } systems[] = {
        {"damaged file", {false}, "", false},
        {"damaged file, no hard links", {false}, "link", false},
        {"folder", {true}, "", false},
        {"damaged file, neither hard links nor an exchange", {false}, "link,exchange", true},
        {"folder, no exchange", {true}, "exchange", true},
    };
    for (const auto& system : systems) {
        QStringList moments{
            QStringLiteral("before:defaults.json.corrupt-*"),
            QStringLiteral("after:defaults.json.corrupt-*"),
            QStringLiteral("before:defaults.json"),
            QStringLiteral("after:defaults.json"),
        };
        if (system.exchangeRefused)
            moments.append(QStringLiteral("after:defaults.json.tmp-*"));
        for (const QString& moment : moments) {
            SCOPED_TRACE(std::string(system.name) + ", killed " + moment.toStdString());
            ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
            ASSERT_TRUE(system.entry.make(path()));

            QProcess writer;
            ASSERT_NO_FATAL_FAILURE(writeInAProcessOfItsOwn(
                writer, path(), key,
                {{QStringLiteral("VANTORY_KILL_AT_RENAME"), moment},
                 {QStringLiteral("VANTORY_FILE_SYSTEM_WITHOUT"), QString::fromLatin1(system.without)}}));
            // A moment the write never reaches would test nothing.
            if (writer.exitStatus() != QProcess::CrashExit || writer.exitCode() != SIGKILL) {
                ADD_FAILURE() << "the write was not cut off there: " << writer.readAllStandardError().toStdString();
                continue;
            }

            // Where the file system can give a second name or trade two in one step, the settings
            // file's name is never empty.
            EXPECT_TRUE(system.exchangeRefused || QFileInfo::exists(path())) << entriesBeside(path());
            {
                // The next launch.
                KeyValueStore next(path());
                next.removeLeftovers();
                EXPECT_TRUE(next.foundUnreadableFile() || next.boolean(key) == true) << entriesBeside(path());
                EXPECT_TRUE(system.entry.isAt(path()) || system.entry.isKeptAside(path())) << entriesBeside(path());
                ASSERT_EQ(next.set(QStringLiteral("later"), true), std::nullopt) << entriesBeside(path());
            }
            // The one after it.
            KeyValueStore after(path());
            after.removeLeftovers();
            EXPECT_FALSE(after.foundUnreadableFile());
            EXPECT_EQ(after.boolean(QStringLiteral("later")), true);
            EXPECT_TRUE(system.entry.isKeptAside(path())) << entriesBeside(path());
            EXPECT_EQ(QDir(folder).entryList({QStringLiteral("defaults.json.tmp-*")}, QDir::AllEntries | QDir::Hidden),
                      QStringList())
                << entriesBeside(path());
        }
    }
}

// On a file system without an exchange, renames that fail once the unreadable entry has been
// moved away (a failing disk) cannot move it back either: the whole new file then stays beside
// the empty place, so that the next launch still finds the settings unreadable, not a first one.
TEST_F(KeyValueStoreTest, AReplacementFailingHalfWayKeepsTheNewFileBesideTheEmptyPlace)
{
    const UnreadableEntry entry{true};
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).path()) && entry.make(path()));
    QProcess writer;
    ASSERT_NO_FATAL_FAILURE(
        writeInAProcessOfItsOwn(writer, path(), QStringLiteral("k"),
                                {{QStringLiteral("VANTORY_FAIL_RENAME"), QStringLiteral("defaults.json")},
                                 {QStringLiteral("VANTORY_FILE_SYSTEM_WITHOUT"), QStringLiteral("exchange")}}));
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), 1);
    EXPECT_TRUE(writer.readAllStandardError().contains("Input/output error"));
    ASSERT_FALSE(QFileInfo::exists(path())) << "the renames did not fail half-way: " << entriesBeside(path());

    KeyValueStore next(path());
    next.removeLeftovers();
    EXPECT_TRUE(next.foundUnreadableFile()) << entriesBeside(path());
    EXPECT_TRUE(entry.isKeptAside(path())) << entriesBeside(path());
}

// A write that fails says what stopped it and leaves only what was there before: the entry under
// its own name, never the new file under a ".corrupt-" name where someone looking for the old
// settings would find it, nor a temporary beside a name that held nothing to begin with.
TEST_F(KeyValueStoreTest, AFailedWriteSaysWhyAndLeavesNothingNewBehind)
{
    const QString folder = dir.path() + QStringLiteral("/Vantory");
    const struct {
        const char* name;
        std::optional<UnreadableEntry> entry;
        const char* failing; // the renames onto such names fail, as on a failing or full disk
        const char* without;
    } cases[] = {
        {"no file yet", std::nullopt, "defaults.json", ""},
        {"a damaged file, no hard links or exchange, and the new file cannot go back to its name",
         UnreadableEntry{false}, "defaults.json.tmp-*", "link,exchange"},
        {"a folder, no exchange, and the new file cannot go back to its name", UnreadableEntry{true},
         "defaults.json.tmp-*", "exchange"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
        if (c.entry) {
            ASSERT_TRUE(c.entry->make(path()));
        }
        QProcess writer;
        ASSERT_NO_FATAL_FAILURE(
            writeInAProcessOfItsOwn(writer, path(), QStringLiteral("k"),
                                    {{QStringLiteral("VANTORY_FAIL_RENAME"), QString::fromLatin1(c.failing)},
                                     {QStringLiteral("VANTORY_FILE_SYSTEM_WITHOUT"), QString::fromLatin1(c.without)}}));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 1);
        const QByteArray error = writer.readAllStandardError();
        EXPECT_TRUE(error.contains("Input/output error")) << error.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  c.entry ? QStringList{QStringLiteral("defaults.json")} : QStringList())
            << entriesBeside(path());
        EXPECT_TRUE(!c.entry || c.entry->isAt(path())) << entriesBeside(path());
    }
}

// What a replacement cut off between moving the unreadable entry away and renaming the new file
// into its place leaves (on a file system without hard links or an exchange) reads as unreadable
// settings, and its temporary stays while no file is there, so a launch that cannot write (a full
// disk) leaves the next one the same sign. Either entry alone, or one of another file, is no sign.
TEST_F(KeyValueStoreTest, OnlyBothEntriesOfACutOffReplacementBesideNoFileReadAsUnreadable)
{
    const QString folder = dir.path() + QStringLiteral("/Vantory");
    const QString temporary = folder + QStringLiteral("/defaults.json.tmp-3k2l9");
    const struct {
        const char* name;
        QStringList entries;
        bool unreadable;
    } cases[] = {
        {"kept entry and temporary", {"defaults.json.corrupt-20251201T090000Z", "defaults.json.tmp-3k2l9"}, true},
        {"kept under a later name", {"defaults.json.corrupt-20251201T090000Z-2", "defaults.json.tmp-3k2l9"}, true},
        {"temporary alone: a first write killed", {"defaults.json.tmp-3k2l9"}, false},
        {"kept entry alone: the file deleted since", {"defaults.json.corrupt-20251201T090000Z"}, false},
        {"kept entry of another name", {"defaults.json.corrupt-old", "defaults.json.tmp-3k2l9"}, false},
        {"another file's entries", {"other.json.corrupt-20251201T090000Z", "other.json.tmp-3k2l9"}, false},
        {"not a temporary's name", {"defaults.json.corrupt-20251201T090000Z", "defaults.json.tmp-ABC"}, false},
        {"kept name ending in a line break",
         {"defaults.json.corrupt-20251201T090000Z\n", "defaults.json.tmp-3k2l9"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
        for (const QString& name : c.entries) {
            QFile made(folder + u'/' + name);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly) && made.write("{}") == 2);
        }
        {
            KeyValueStore store(path());
            store.removeLeftovers();
            EXPECT_EQ(store.foundUnreadableFile(), c.unreadable);
            EXPECT_EQ(QFile::exists(temporary), c.unreadable);
        }
        if (!c.unreadable)
            continue;
        // The next launch finds the same sign; once a write has made a file, the temporary goes.
        KeyValueStore again(path());
        again.removeLeftovers();
        EXPECT_TRUE(again.foundUnreadableFile());
        ASSERT_EQ(again.set(QStringLiteral("k"), true), std::nullopt);
        EXPECT_TRUE(QFile::exists(temporary)) << "removed while there was no file yet";
        again.removeLeftovers();
        EXPECT_FALSE(QFile::exists(temporary));
    }
}
