/*
 * Tests the on-disk cache of calendar feeds, bodies in .ics files and statuses in .status.json
 * files, against a real folder under a temporary home, along with the digest that tells two bodies
 * apart. Helpers write files directly, going round the store, so that a test can plant damaged or
 * foreign entries and then see what the store makes of them. A store remembers the statuses it was
 * asked to save, so a check of what reached the disk builds a second FeedCacheFiles over the same
 * folder: it has no memory yet and stands for the next run. The later tests change the ground
 * under the store: a full disk, entries that are no regular files, a linked cache folder and
 * oversized files.
 */
#include "LauncherCore/CalendarLinks/Feeds/FeedCacheFiles.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedBodyDigest.h"
#include "SharedCore/Iso8601.h"

#include "TestSupport/QtPrinters.h"
#include "TestSupport/SmallFileSystem.h"
#include "TestSupport/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// Both texts must parse, since the results are dereferenced while the program starts. The listing
// test also relies on otherID sorting before linkID, "0" before "E".
const Uuid linkID = *Uuid::parse(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid otherID = *Uuid::parse(u"0F0F0F0F-1111-4222-8333-444444444444");

// A missing or unopenable file gives the same empty array as an empty file. Callers compare with
// non-empty bytes, so either case fails their check.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that; a failure ends this helper but not the test that
// called it. The bytes reach the file when `file` is destroyed on return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The members build on each other in declaration order: `folder` needs `home`, and `files` needs
// `folder`. Destruction runs the other way, so the temporary home goes last.
class FeedCacheFilesTest : public ::testing::Test {
protected:
    test::TemporaryHome home;
    QString folder = home.cacheHome() + u"/Vantory/CalendarLinks/com.vantory.app"_s;
    FeedCacheFiles files{folder};
};

TEST(FeedBodyDigest, IsLowerCaseHexOfTheSha256)
{
    struct Case {
        QByteArray body;
        const char* digest;
    };
    // The first two digests are well-known SHA-256 results. A null digest means that only the form
    // is checked: 64 lower-case hex digits.
    const Case cases[] = {
        {QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Its hash begins with the byte 0x0b: the leading zero digit stays.
        {QByteArray("BEGIN:VCALENDAR"), nullptr},
    };
    const QRegularExpression form(u"^[0-9a-f]{64}$"_s);
    for (const Case& c : cases) {
        const QString digest = FeedBodyDigest::of(c.body);
        EXPECT_TRUE(form.match(digest).hasMatch()) << digest.toStdString();
        if (c.digest) {
            EXPECT_EQ(digest, QString::fromLatin1(c.digest));
        }
    }
    // Some byte of some hash is below 16; every digit pair stays two digits.
    bool sawLeadingZero = false;
    // Hashes the texts "0", "1" and so on until a digest has a byte below 16. One digest of 32
    // bytes has none with a chance of (15/16)^32, about one in eight, so 64 tries are ample, and
    // as the inputs are fixed the outcome is the same on each run. Stepping by two looks at the
    // high digit of a pair: "0a" counts, "a0" does not.
    for (int n = 0; n < 64 && !sawLeadingZero; ++n) {
        const QString digest = FeedBodyDigest::of(QByteArray::number(n));
        EXPECT_EQ(digest.size(), 64);
        for (qsizetype i = 0; i < 64; i += 2)
            sawLeadingZero = sawLeadingZero || digest[i] == u'0';
    }
    EXPECT_TRUE(sawLeadingZero);
}

TEST_F(FeedCacheFilesTest, MakesThePrivateFolderWithItsParentsAndKeepsItPrivate)
{
    EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing is made before a write";
    ASSERT_TRUE(files.ensureDirectory());
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // The parent is checked too: ensureDirectory makes it on the way, and it has to be as private
    // as the folder itself.
    for (const QString& path : {folder, home.cacheHome() + u"/Vantory"_s}) {
        // Qt reports the owner's rights and those of the current user as separate flags. Both sets
        // are masked out, so what remains are the rights of the group and of others, and these
        // must be none.
        const QFile::Permissions others =
            QFileInfo(path).permissions() & ~(owner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        EXPECT_EQ(others, QFile::Permissions()) << path.toStdString();
    }
    // Mode 0755 stands for a folder that exists already with looser rights. The second
    // ensureDirectory must tighten it, not merely find it present.
    QFile::setPermissions(folder, owner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    ASSERT_TRUE(files.ensureDirectory());
    EXPECT_FALSE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther));

    ASSERT_TRUE(files.writeBody(linkID, "BEGIN:VCALENDAR"));
    EXPECT_EQ(readFile(*files.bodyPath(linkID)), QByteArray("BEGIN:VCALENDAR"));
    EXPECT_EQ(QFileInfo(*files.bodyPath(linkID)).fileName(), linkID.text() + u".ics"_s);
    EXPECT_EQ(QFileInfo(*files.statusPath(linkID)).fileName(), linkID.text() + u".status.json"_s);
}

TEST_F(FeedCacheFilesTest, ComparesByteSizeThenTheStoredDigestThenTheBytes)
{
    // Both bodies are 32 bytes long and differ in one letter, R against X, so their size cannot
    // tell them apart.
    const QByteArray cached = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
    const QByteArray sameSize = "BEGIN:VCALENDAR\r\nEND:VCALENDAX\r\n";
    // With nothing cached a body counts as different, which lets a first download be stored.
    EXPECT_TRUE(files.cachedBodyDiffers(linkID, cached, FeedBodyDigest::of(cached), {})) << "no file";
    ASSERT_TRUE(files.writeBody(linkID, cached));

    CalendarLinkStatus knowsDigest;
    knowsDigest.bodyDigest = FeedBodyDigest::of(cached);
    // 33 bytes against the 32 on disk.
    const QByteArray longer = cached + "X";
    // The size decides even when the digests agree.
    EXPECT_TRUE(files.cachedBodyDiffers(linkID, longer, FeedBodyDigest::of(cached), knowsDigest));
    EXPECT_FALSE(files.cachedBodyDiffers(linkID, cached, FeedBodyDigest::of(cached), knowsDigest));
    // Equal sizes pass the first step, so here the digest in the status finds the difference.
    EXPECT_TRUE(files.cachedBodyDiffers(linkID, sameSize, FeedBodyDigest::of(sameSize), knowsDigest));

    // With a digest the file is not read: a file changed behind the store's back is not noticed.
    writeFile(*files.bodyPath(linkID), sameSize);
    EXPECT_FALSE(files.cachedBodyDiffers(linkID, cached, FeedBodyDigest::of(cached), knowsDigest));
    // Without one the bytes are compared.
    EXPECT_TRUE(files.cachedBodyDiffers(linkID, cached, FeedBodyDigest::of(cached), {}));
    // The file now holds `sameSize`, so that body is the one that matches once the bytes
    // themselves are compared.
    EXPECT_FALSE(files.cachedBodyDiffers(linkID, sameSize, FeedBodyDigest::of(sameSize), {}));
}

TEST_F(FeedCacheFilesTest, UnreadableStatusFilesLoadAsTheEmptyStatus)
{
    ASSERT_TRUE(files.ensureDirectory());
    // The first text is cut-off JSON. The others are valid JSON of the wrong shape: two kinds in
    // one error, a time-out entry with nothing but a digest, and an array in place of an object.
    const char* contents[] = {
        "{",
        R"({"lastError":{"noData":{},"tooComplex":{}}})",
        R"({"bodyTimeouts":[{"digest":"x"}]})",
        "[]",
    };
    for (const char* content : contents) {
        // The same store reads a new text in each round, which works because a status loaded from
        // disk is not remembered; a saved one is. The whole status falls back to empty, not just
        // the broken field.
        writeFile(*files.statusPath(linkID), content);
        EXPECT_EQ(files.loadStatus(linkID), CalendarLinkStatus{}) << content;
    }
    EXPECT_EQ(files.loadStatus(otherID), CalendarLinkStatus{}) << "no file";

    // The key "future" is unknown and must be skipped, so that a file with additional fields still
    // loads. The entity tag keeps its quotes, which are part of its value.
    writeFile(*files.statusPath(linkID), R"({"lastError":{"http":{"_0":404}},"etag":"\"v1\"","future":1})");
    CalendarLinkStatus expected;
    expected.lastError = CalendarLinkFetchError::http(404);
    expected.etag = u"\"v1\""_s;
    EXPECT_EQ(files.loadStatus(linkID), expected);
}

TEST_F(FeedCacheFilesTest, SavedStatusesLiveInMemoryFirst)
{
    CalendarLinkStatus empty;
    // Unset fields are left out of the file, so an empty status is written as "{}" and not as a
    // list of nulls.
    ASSERT_TRUE(files.saveStatus(empty, otherID));
    EXPECT_EQ(readFile(*files.statusPath(otherID)), QByteArray("{}"));

    CalendarLinkStatus previous;
    previous.lastSuccess = Iso8601::parse(u"2025-03-04T09:30:00Z"_s);
    ASSERT_TRUE(files.saveStatus(previous, linkID));
    // Loading before any save reads the file; after the save the memory answers.
    EXPECT_EQ(FeedCacheFiles(folder).loadStatus(linkID), previous);
    // With the file gone, an answer can come from nowhere but this store's memory.
    QFile::remove(*files.statusPath(linkID));
    EXPECT_EQ(files.loadStatus(linkID), previous);
    ASSERT_TRUE(files.saveStatus(previous, linkID));

    // A write that fails (the status path is taken by a folder) keeps the new status in memory
    // and the previous file for the next run.
    CalendarLinkStatus next = previous;
    next.lastError = CalendarLinkFetchError(CalendarLinkFetchError::Kind::noData);
    const QString blocked = *files.statusPath(linkID);
    QFile::remove(blocked);
    // A folder in the way makes the save fail even for root, whom permission bits would not stop:
    // a regular file cannot be renamed over a folder or opened in its place.
    ASSERT_TRUE(QDir().mkdir(blocked));
    EXPECT_FALSE(files.saveStatus(next, linkID));
    EXPECT_EQ(files.loadStatus(linkID), next);
    // rmdir removes empty folders only, so its success also shows that the failed save put nothing
    // inside.
    ASSERT_TRUE(QDir().rmdir(blocked));
    // Puts the earlier status back on disk. The new store must return it, although `files` still
    // remembers `next`.
    writeFile(blocked, previous.encode());
    EXPECT_EQ(FeedCacheFiles(folder).loadStatus(linkID), previous);
}

TEST(FeedCacheFiles, WithoutAFolderNothingIsWrittenAndStatusesStayInMemory)
{
    // Without a folder there are no paths to dereference, so this test goes through the store's
    // own methods alone.
    FeedCacheFiles files(std::nullopt);
    CalendarLinkStatus status;
    status.etag = u"e"_s;
    EXPECT_FALSE(files.ensureDirectory());
    // False says that nothing was stored on disk. The status is remembered all the same, and the
    // next line gets it back.
    EXPECT_FALSE(files.saveStatus(status, linkID));
    EXPECT_EQ(files.loadStatus(linkID), status);
    EXPECT_FALSE(files.writeBody(linkID, "x"));
    EXPECT_FALSE(files.hasBody(linkID));
    EXPECT_TRUE(files.linkFiles().isEmpty());
}

TEST_F(FeedCacheFilesTest, ListsOnlyFilesNamedByALink)
{
    ASSERT_TRUE(files.ensureDirectory());
    // The first three names are a link's, the third spelled in lower case. The rest each break one
    // rule: a name that is no UUID, with another extension or with .ics; .json without .status
    // before it; and something after .ics.
    const QStringList names = {
        linkID.text() + u".ics"_s,
        linkID.text() + u".status.json"_s,
        otherID.lowerCaseText() + u".ics"_s,
        u"notes.txt"_s,
        u"not-a-uuid.ics"_s,
        linkID.text() + u".json"_s,
        linkID.text() + u".ics.tmp"_s,
    };
    for (const QString& name : names)
        writeFile(folder + u'/' + name, "x");
    QList<std::pair<QString, QString>> listed;
    for (const FeedCacheFiles::LinkFile& file : files.linkFiles())
        listed.append({file.id.text(), QFileInfo(file.path).fileName()});
    // The order of the listing is not part of what is tested, so it is sorted before the
    // comparison. Pairs compare by ID first and then by name, which puts .ics before .status.json.
    std::sort(listed.begin(), listed.end());
    // The ID is the same however the file spells it, while the path keeps the spelling on disk.
    // Building the path from the ID would miss the lower-case file.
    const QList<std::pair<QString, QString>> expected = {
        {otherID.text(), otherID.lowerCaseText() + u".ics"_s},
        {linkID.text(), linkID.text() + u".ics"_s},
        {linkID.text(), linkID.text() + u".status.json"_s},
    };
    EXPECT_EQ(listed, expected);
}

// A full disk, for real: a small file system of the test's own over the cache folder, filled up
// before the write. Each write reports the failure and leaves the previous file byte for byte,
// for a file within a write buffer as for one larger, and when only a part would fit.
TEST_F(FeedCacheFilesTest, AFullDiskFailsTheWriteAndKeepsThePreviousFileByteForByte)
{
    CalendarLinkStatus previous;
    previous.etag = u"\"v1\""_s;
    CalendarLinkStatus next;
    next.etag = u"\"v2\""_s;
    const QByteArray oldBody = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
    // `leaveFree` is the number of bytes that fill() leaves. A body of 15 bytes fits a write
    // buffer, so its failure may first show when the buffer is flushed; 40 KiB against 12 KiB of
    // room lets a part through before the write fails.
    const struct {
        const char* name;
        bool status;
        QByteArray body;
        qint64 leaveFree;
    } cases[] = {
        {"status, nothing free", true, {}, 0},
        {"tiny body, nothing free", false, "BEGIN:VCALENDAR", 0},
        {"body larger than a write buffer, nothing free", false, QByteArray(40 * 1024, 'x'), 0},
        {"body larger than the room left", false, QByteArray(40 * 1024, 'x'), 12 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file system for each case, so that neither the filler nor the files of one case
        // reach the next.
        test::SmallFileSystem disk(folder);
        VANTORY_REQUIRE_SMALL_FILE_SYSTEM(disk);
        FeedCacheFiles cache(folder);
        ASSERT_TRUE(cache.saveStatus(previous, linkID));
        ASSERT_TRUE(cache.writeBody(linkID, oldBody));
        // Read before the disk is filled, as the measure for the comparison after the failed
        // write.
        const QByteArray statusBefore = readFile(*cache.statusPath(linkID));
        ASSERT_TRUE(disk.fill(c.leaveFree));

        if (c.status) {
            EXPECT_FALSE(cache.saveStatus(next, linkID));
            EXPECT_EQ(cache.loadStatus(linkID), next) << "kept in memory";
        } else {
            EXPECT_FALSE(cache.writeBody(linkID, c.body));
        }
        // Both files are checked whichever one was written: a failed write of one must not harm
        // the other.
        EXPECT_EQ(readFile(*cache.statusPath(linkID)), statusBefore);
        EXPECT_EQ(readFile(*cache.bodyPath(linkID)), oldBody);
        EXPECT_EQ(FeedCacheFiles(folder).loadStatus(linkID), previous) << "what the next run reads";
        // No temporary file is left to fill the disk further.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{linkID.text() + u".ics"_s, linkID.text() + u".status.json"_s, u"filler"_s}));
    }
}

// Opening a FIFO for reading waits for a writer. Until dismissed, after a few seconds this plays
// that writer again and again, so a read that blocks fails the test instead of hanging the suite.
class FifoWatchdog {
public:
    // Nothing to watch when `fifo` is empty.
    explicit FifoWatchdog(const QString& fifo)
        : thread_([this, name = QFile::encodeName(fifo)] {
              QDeadlineTimer patience(5'000);
              // An empty name skips the loop, so the thread ends at once and dismiss() has merely
              // to join it.
              while (!dismissed_ && !name.isEmpty()) {
                  if (patience.hasExpired()) {
                      // Opening for writing without blocking fails while nobody has the FIFO open
                      // for reading, so a valid descriptor means that a reader is there. Closing
                      // it at once gives that reader an end of file and lets it go on. The loop
                      // then continues, as a later read may block as well.
                      const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                      if (fd >= 0) {
                          fired_ = true;
                          ::close(fd);
                      }
                  }
                  // Keeps the loop from spinning, and bounds how long dismiss() waits for the
                  // thread to about this pause.
                  QThread::msleep(20);
              }
          })
    {
    }
    // Covers a test that an ASSERT ends early: destroying a std::thread that was not joined would
    // terminate the whole program.
    ~FifoWatchdog() { dismiss(); }
    bool fired() const { return fired_; }
    // Call this before fired(): once the thread is joined, the answer can no longer change.
    void dismiss()
    {
        dismissed_ = true;
        // The destructor calls dismiss() again after an explicit call; by then there is nothing
        // left to join.
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> dismissed_{false};
    std::atomic<bool> fired_{false};
    // Has to stay the last member. Members are initialised in declaration order, and the thread
    // reads both flags as soon as it starts.
    std::thread thread_;
};

// The cache's files are the store's own: an entry that is not a regular file reads as missing,
// without being followed or opened (a FIFO never blocks the store's thread), and the next write
// replaces it with a regular file inside the folder, leaving whatever it led to as it was.
TEST_F(FeedCacheFilesTest, EntriesThatAreNoRegularFileReadAsMissingAndAreReplacedInsideTheFolder)
{
    const QString elsewhere = home.path() + u"/elsewhere"_s;
    const QString target = elsewhere + u"/target"_s;
    // A valid status with a foreign entity tag: if the store followed a link to it, loadStatus
    // would return "theirs" instead of the empty status.
    const QByteArray targetBytes = R"({"etag":"\"theirs\""})";
    // Gives the type of the entry itself, since lstat does not follow a link, or nothing when no
    // entry exists. The mask drops the permission bits, so results compare directly with S_IFIFO
    // or S_IFREG.
    const auto kind = [](const QString& entry) -> std::optional<mode_t> {
        struct stat info { };
        if (::lstat(QFile::encodeName(entry).constData(), &info) != 0)
            return std::nullopt;
        return info.st_mode & S_IFMT;
    };
    const auto fifo = [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; };
    const auto file = [&](const QString& at) {
        QFile made(at);
        return made.open(QIODevice::WriteOnly) && made.write(targetBytes) == targetBytes.size();
    };
    // A link can be made whether or not its target exists; used by itself it gives the dangling
    // case.
    const auto link = [&](const QString& at) { return QFile::link(target, at); };
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
        // Marks the one case that may be left out, since making a device node needs privileges
        // that a test run may lack.
        bool device = false;
    } cases[] = {
        {"FIFO", fifo},
        {"link to a regular file elsewhere", [&](const QString& at) { return file(target) && link(at); }},
        {"link to a FIFO elsewhere", [&](const QString& at) { return fifo(target) && link(at); }},
        {"dangling link", link},
        // A copy of the null device, made here so that a fault cannot replace the machine's own.
        {"link to a device elsewhere",
         [&](const QString& at) {
             return ::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0 && link(at);
         },
         true},
    };
    const CalendarLinkStatus written = [] {
        CalendarLinkStatus status;
        status.etag = u"\"mine\""_s;
        return status;
    }();
    const QByteArray body = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
    for (const auto& c : cases) {
        for (const bool isStatus : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (isStatus ? " as the status file" : " as the body file"));
            // The round before left a regular file in the folder and perhaps a target elsewhere.
            // Both folders start afresh, or the new entry could not be made.
            ASSERT_TRUE(QDir(folder).removeRecursively() && QDir(elsewhere).removeRecursively());
            ASSERT_TRUE(files.ensureDirectory() && QDir().mkpath(elsewhere));
            // A new store for each round; the previous one remembers the status it saved and would
            // answer from memory.
            FeedCacheFiles cache(folder);
            const QString entry = isStatus ? *cache.statusPath(linkID) : *cache.bodyPath(linkID);
            if (!c.make(entry)) {
                ASSERT_TRUE(c.device) << "could not make the entry";
                std::printf("[   NOTE   ] %s left out: device nodes cannot be made here (needs root)\n", c.name);
                continue;
            }
            // Taken before the store touches anything. For the dangling link it is empty and must
            // stay so: a write through the link would create the target.
            const std::optional<mode_t> targetKind = kind(target);

            // Watches the FIFO that a read could block on, either the entry itself or the one its
            // link leads to. In the other cases the name is empty and nothing is watched.
            FifoWatchdog watchdog(kind(entry) == S_IFIFO ? entry : targetKind == S_IFIFO ? target : QString());
            EXPECT_EQ(cache.loadStatus(linkID), CalendarLinkStatus{});
            EXPECT_FALSE(cache.hasBody(linkID));
            EXPECT_EQ(cache.readBody(linkID), std::nullopt);
            // The offered body equals the target's bytes, so a store that followed the link to the
            // regular file would find no difference and return false.
            EXPECT_TRUE(cache.cachedBodyDiffers(linkID, targetBytes, FeedBodyDigest::of(targetBytes), {}));
            watchdog.dismiss();
            EXPECT_FALSE(watchdog.fired()) << "a read waited on a FIFO";

            if (isStatus) {
                ASSERT_TRUE(cache.saveStatus(written, linkID));
                EXPECT_EQ(FeedCacheFiles(folder).loadStatus(linkID), written);
            } else {
                ASSERT_TRUE(cache.writeBody(linkID, body));
                EXPECT_EQ(cache.readBody(linkID), body);
            }
            EXPECT_EQ(kind(entry), S_IFREG);
            EXPECT_EQ(kind(target), targetKind) << "what the entry led to is unchanged";
            // Reads the target just when it is a regular file; opening a FIFO here would block the
            // test itself.
            if (targetKind == S_IFREG) {
                EXPECT_EQ(readFile(target), targetBytes);
            }
        }
    }
}

TEST_F(FeedCacheFilesTest, ALinkedCacheFolderIsNeitherReadNorWrittenNorMadePrivate)
{
    const QString elsewhere = home.path() + u"/elsewhere"_s;
    // Makes the parent and not the folder, whose name must stay free for the link below.
    ASSERT_TRUE(QDir().mkpath(elsewhere) && QDir().mkpath(QFileInfo(folder).absolutePath()));
    CalendarLinkStatus theirs;
    theirs.etag = u"\"theirs\""_s;
    writeFile(elsewhere + u'/' + linkID.text() + u".ics"_s, "BEGIN:VCALENDAR");
    writeFile(elsewhere + u'/' + linkID.text() + u".status.json"_s, theirs.encode());
    // Named like a temporary that a cut-off write of the store left: still not the store's.
    const QString temporary = elsewhere + u'/' + linkID.text() + u".ics.tmp-3k2l9"_s;
    writeFile(temporary, "BEGIN:VCAL");
    // Mode 0755. If the store made the folder private through the link, the rights of the group
    // and of others would be gone.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(elsewhere, open));
    ASSERT_TRUE(QFile::link(elsewhere, folder));

    EXPECT_FALSE(files.ensureDirectory());
    // Loaded before saveStatus is called, while the store has no status in memory that could hide
    // a read through the link.
    EXPECT_EQ(files.loadStatus(linkID), CalendarLinkStatus{});
    EXPECT_FALSE(files.hasBody(linkID));
    EXPECT_EQ(files.readBody(linkID), std::nullopt);
    EXPECT_TRUE(files.linkFiles().isEmpty());
    EXPECT_FALSE(files.writeBody(linkID, "BEGIN:VCALENDAR\r\nEND:VCALENDAR"));
    EXPECT_FALSE(files.saveStatus(CalendarLinkStatus{}, linkID));
    // These calls report nothing, so their effect is judged by the files elsewhere, which must all
    // still be there.
    files.deleteBody(linkID);
    files.deleteStatusFile(linkID);
    files.removeLeftovers();

    EXPECT_EQ(QFileInfo(elsewhere).permissions() & open, open) << "the folder the link leads to keeps its mode";
    EXPECT_EQ(readFile(elsewhere + u'/' + linkID.text() + u".ics"_s), QByteArray("BEGIN:VCALENDAR"));
    EXPECT_EQ(readFile(elsewhere + u'/' + linkID.text() + u".status.json"_s), theirs.encode());
    EXPECT_EQ(readFile(temporary), QByteArray("BEGIN:VCAL"));
    // The three planted files and nothing else: neither a new file nor a leftover temporary came
    // through the link.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              3);
    EXPECT_TRUE(QFileInfo(folder).isSymLink());
}

// No body the store wrote is larger than a download may be, and no status it wrote comes near a
// mebibyte: larger files read as missing, without being read whole.
TEST_F(FeedCacheFilesTest, FilesLargerThanTheStoreEverWritesReadAsMissing)
{
    ASSERT_TRUE(files.ensureDirectory());
    // Growing an empty file by resize gives it the wanted size without writing that many bytes.
    // Void for the sake of the ASSERTs inside.
    const auto sparse = [](const QString& path, qint64 size) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(size));
    };
    const qint64 limit = 20 * 1024 * 1024;
    // The limit is 20,971,520 bytes and belongs to the allowed range: one byte more reads as
    // missing, the exact size is read in full.
    sparse(*files.bodyPath(linkID), limit + 1);
    EXPECT_FALSE(files.hasBody(linkID));
    EXPECT_EQ(files.readBody(linkID), std::nullopt);
    EXPECT_TRUE(files.cachedBodyDiffers(linkID, "x", FeedBodyDigest::of("x"), {}));
    sparse(*files.bodyPath(linkID), limit);
    EXPECT_TRUE(files.hasBody(linkID));
    EXPECT_EQ(files.readBody(linkID).value_or(QByteArray()).size(), limit);

    // A status with an enormous (and valid) validator.
    CalendarLinkStatus huge;
    huge.etag = QString(2 * 1024 * 1024, u'e');
    // The text is valid and over two million characters long, so its size alone can make it load
    // as empty. The one with 65,536 characters, well below a mebibyte, must load unchanged.
    writeFile(*files.statusPath(linkID), huge.encode());
    EXPECT_EQ(files.loadStatus(linkID), CalendarLinkStatus{});
    CalendarLinkStatus large;
    large.etag = QString(64 * 1024, u'e');
    writeFile(*files.statusPath(linkID), large.encode());
    EXPECT_EQ(files.loadStatus(linkID), large);
}

} // namespace
} // namespace vantory
