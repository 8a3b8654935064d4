/*
 * Checks that one lock file in a private folder lets a single copy of the application run at a
 * time. Making a guard prepares the folder, acquiring opens and locks the file, and releasing
 * closes it but leaves it in place. The tests set guards on the same path against each other,
 * within one process, across a fork and across an exec, and read the descriptor to see what is
 * held: -1 means nothing is open.
 */
#include "Vantory/App/SingleInstanceGuard.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantory;

namespace {

const QString identifier = QStringLiteral("com.vantory.app");

class SingleInstanceGuardTest : public ::testing::Test {
protected:
    SingleInstanceGuard make() const
    {
        // Same identifier and folder at each call, so the guards of one test compete for one lock.
        return *SingleInstanceGuard::make(identifier, dir.path() + QStringLiteral("/data"));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SingleInstanceGuardTest, LockFileIsPrivateInItsOwnFolder)
{
    SingleInstanceGuard guard = make();
    EXPECT_EQ(guard.lockPath(), dir.path() + QStringLiteral("/data/Vantory/com.vantory.app.lock"));
    EXPECT_EQ(guard.descriptor(), -1);
    EXPECT_FALSE(QFile::exists(guard.lockPath())) << "made before it is opened";
    // In Qt's flags 0x0070 is the group's read, write and execute, and 0x0007 everyone else's.
    EXPECT_EQ(QFile::permissions(dir.path() + QStringLiteral("/data/Vantory")) & 0x0077, 0);

    ASSERT_TRUE(guard.acquire());
    EXPECT_GE(guard.descriptor(), 0);
    // Qt reports the owner's rights twice, as Owner and as User when the caller owns the file, so
    // mode 0600 needs both pairs here.
    EXPECT_EQ(QFile::permissions(guard.lockPath()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    guard.release();
    EXPECT_EQ(guard.descriptor(), -1);
    EXPECT_TRUE(QFile::exists(guard.lockPath())) << "the file stays; only the lock goes";
    EXPECT_EQ(QFileInfo(guard.lockPath()).size(), 0);
}

TEST_F(SingleInstanceGuardTest, NoFolderMeansNoGuard)
{
    EXPECT_FALSE(SingleInstanceGuard::make(identifier, QString()));
    // A file where the folder should be.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_FALSE(SingleInstanceGuard::make(identifier, blocker.fileName()));
}

TEST_F(SingleInstanceGuardTest, SecondCopyIsRefusedUntilTheFirstReleases)
{
    SingleInstanceGuard first = make();
    SingleInstanceGuard second = make();
    ASSERT_TRUE(first.acquire());
    // Both guards live in one process, so the lock has to belong to the open file: a per-process
    // fcntl record lock would be granted to the second as well.
    EXPECT_FALSE(second.acquire());
    EXPECT_EQ(second.descriptor(), -1) << "a refused copy keeps nothing open";
    EXPECT_GE(first.descriptor(), 0) << "the running copy is unaffected";
    first.release();
    EXPECT_TRUE(second.acquire());
}

// The wait for a copy on its way out ends when the one waiting says so (a quit asked meanwhile), long
// before its limit: the lock stays with the other copy and nothing is kept open. Asked between looks,
// so a lock that comes free is taken first.
TEST_F(SingleInstanceGuardTest, AWaitForTheLockEndsWhenTheWaiterStopsWaiting)
{
    SingleInstanceGuard holder = make();
    SingleInstanceGuard waiter = make();
    ASSERT_TRUE(holder.acquire());
    int asked = 0;
    // The answers are true, true, false, so the third one ends the wait.
    EXPECT_FALSE(waiter.acquireWithin(24 * 3600 * 1000, [&] { return ++asked < 3; }));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(waiter.descriptor(), -1);
    EXPECT_GE(holder.descriptor(), 0);

    asked = 0;
    // The second question frees the lock and still answers true; the next look takes it before a
    // third question, which leaves the count at 2.
    EXPECT_TRUE(waiter.acquireWithin(24 * 3600 * 1000, [&] {
        if (++asked == 2)
            holder.release();
        return true;
    }));
    EXPECT_EQ(asked, 2);
}

TEST_F(SingleInstanceGuardTest, LockOfAKilledProcessNeverBlocks)
{
    const SingleInstanceGuard probe = make();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child takes the lock, says so, and waits to be killed.
        SingleInstanceGuard holder = make();
        const char answer = holder.acquire() ? '1' : '0';
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    // Blocks until the child has tried the lock. With the parent's write end closed, a child that
    // died early gives 0 bytes here, not a hang.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, '1');

    SingleInstanceGuard next = make();
    EXPECT_FALSE(next.acquire()) << "held while the other copy runs";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL lets no destructor run, so the kernel alone drops the lock, and waitpid returns only
    // once the child has ended.
    EXPECT_TRUE(next.acquire()) << "the killed copy's lock went with it";
}

TEST_F(SingleInstanceGuardTest, ProgramsStartedByTheApplicationDoNotHoldTheLock)
{
    SingleInstanceGuard guard = make();
    ASSERT_TRUE(guard.acquire());
    // QProcess closes nothing by itself: what the child holds is what exec let through.
    QProcess child;
    child.start(QStringLiteral("ls"), {QStringLiteral("-l"), QStringLiteral("/proc/self/fd/")});
    ASSERT_TRUE(child.waitForFinished(10'000));
    const QString descriptors = QString::fromUtf8(child.readAllStandardOutput());
    // Shows that the listing worked, through the descriptor ls has open on the folder itself;
    // empty output would otherwise satisfy the next check.
    EXPECT_TRUE(descriptors.contains(QStringLiteral("/proc/"))) << descriptors.toStdString();
    EXPECT_FALSE(descriptors.contains(QStringLiteral("com.vantory.app.lock"))) << descriptors.toStdString();
}
