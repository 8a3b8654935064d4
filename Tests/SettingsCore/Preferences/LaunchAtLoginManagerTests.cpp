/*
 * Exercises registering and unregistering the program for launch at login against real files.
 * perform writes or removes the autostart entry and returns the resulting status with an optional
 * failure, and status is read back separately to confirm it. Each test sets up a temporary home
 * before it touches the entry, so none depends on what another left behind. Two tests make the
 * write itself fail, and the last hands finished entries to an outside validator.
 */
#include "SettingsCore/Preferences/LaunchAtLoginManager.h"
#include "SettingsCore/Preferences/AutostartEntry.h"
#include "TestSupport/SmallFileSystem.h"
#include "TestSupport/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace vantory;

namespace {

// The space in the folder name means the path has to be quoted in the entry to stay one argument.
const QString program = QStringLiteral("/opt/Vantory Apps/vantory");

// Nothing when the file cannot be opened, which keeps a missing entry distinct from an empty one.
std::optional<QString> entryText()
{
    QFile file(AutostartEntry::filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// Puts an entry in place without going through the manager, creating the folder first because a
// fresh home has none. The file is closed on return, so the text is on disk before the manager
// reads it. A failed ASSERT leaves only this helper: the calling test is marked as failed but runs
// on.
void writeEntry(const QString& text)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(AutostartEntry::filePath()).absolutePath()));
    QFile file(AutostartEntry::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

TEST(LaunchAtLoginManagerTests, RegisteringWritesTheEntryAndUnregisteringRemovesIt)
{
    // The entry path lies in this home's configuration folder, so the home is made before the
    // first call and lives until the test ends.
    test::TemporaryHome home;
    EXPECT_EQ(LaunchAtLoginManager::status(program), LaunchAtLoginStatus::disabled);

    // The autostart folder does not exist yet.
    EXPECT_EQ(LaunchAtLoginManager::perform(LaunchAtLoginAction::registerItem, program),
              (LaunchAtLoginManager::Outcome{LaunchAtLoginStatus::enabled, std::nullopt}));
    EXPECT_EQ(entryText(), AutostartEntry::text(program));
    EXPECT_EQ(LaunchAtLoginManager::status(program), LaunchAtLoginStatus::enabled);

    EXPECT_EQ(LaunchAtLoginManager::perform(LaunchAtLoginAction::unregisterItem, program),
              (LaunchAtLoginManager::Outcome{LaunchAtLoginStatus::disabled, std::nullopt}));
    EXPECT_FALSE(QFile::exists(AutostartEntry::filePath()));
    // Nothing to remove is no failure.
    EXPECT_EQ(LaunchAtLoginManager::perform(LaunchAtLoginAction::unregisterItem, program).failure, std::nullopt);
}

TEST(LaunchAtLoginManagerTests, RegisteringReplacesAnEntryTheDesktopSwitchedOff)
{
    test::TemporaryHome home;
    // The added line falls into the entry's main group, so the status is disabled although the
    // file exists.
    writeEntry(AutostartEntry::text(u"/old/place/vantory") + QStringLiteral("Hidden=true\n"));
    EXPECT_EQ(LaunchAtLoginManager::status(program), LaunchAtLoginStatus::disabled);
    EXPECT_EQ(LaunchAtLoginManager::perform(LaunchAtLoginAction::registerItem, program).status,
              LaunchAtLoginStatus::enabled);
    // The whole file is replaced: neither the old path nor the Hidden line survives.
    EXPECT_EQ(entryText(), AutostartEntry::text(program));
}

TEST(LaunchAtLoginManagerTests, AProgramThatCannotBeFoundCannotBeRegistered)
{
    test::TemporaryHome home;
    EXPECT_EQ(LaunchAtLoginManager::status(std::nullopt), LaunchAtLoginStatus::notFound);
    const LaunchAtLoginManager::Outcome outcome =
        LaunchAtLoginManager::perform(LaunchAtLoginAction::registerItem, std::nullopt);
    EXPECT_EQ(outcome.status, LaunchAtLoginStatus::notFound);
    EXPECT_EQ(outcome.failure, QStringLiteral("Vantory's program file could not be found."));
    EXPECT_FALSE(QFile::exists(AutostartEntry::filePath()));

    // The running program is found, as its own resolved file.
    const std::optional<QString> self = LaunchAtLoginManager::currentProgramPath();
    ASSERT_TRUE(self);
    // The canonical path has symbolic links resolved, so a program started through a link is
    // registered by its real file.
    EXPECT_EQ(*self, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

TEST(LaunchAtLoginManagerTests, AFailedWriteIsReportedAndChangesNothing)
{
    test::TemporaryHome home;
    // The autostart folder's place is taken by a file, so no entry can be written below it.
    QFile blocker(home.configHome() + QStringLiteral("/autostart"));
    // Only the parent is created as a folder; opening the blocker for writing then creates the
    // plain file in the autostart folder's place.
    ASSERT_TRUE(QDir().mkpath(home.configHome()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const LaunchAtLoginManager::Outcome outcome =
        LaunchAtLoginManager::perform(LaunchAtLoginAction::registerItem, program);
    EXPECT_EQ(outcome.status, LaunchAtLoginStatus::disabled);
    ASSERT_TRUE(outcome.failure);
    EXPECT_FALSE(outcome.failure->isEmpty());
    // The blocking file must still be a file, not cleared away to make room for the folder.
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

// A full disk, for real: a small file system of the test's own as the autostart folder, filled
// up before the write. The failure is reported and the entry stays byte for byte.
TEST(LaunchAtLoginManagerTests, AFullDiskFailsRegisteringAndKeepsThePreviousEntry)
{
    test::TemporaryHome home;
    const QString folder = QFileInfo(AutostartEntry::filePath()).absolutePath();
    // Declared after the home, so it is destroyed before it.
    test::SmallFileSystem disk(folder);
    VANTORY_REQUIRE_SMALL_FILE_SYSTEM(disk);
    // This entry has to be written before the disk is filled. Its different path lets the
    // comparison below tell the kept entry from the new one.
    ASSERT_EQ(
        LaunchAtLoginManager::perform(LaunchAtLoginAction::registerItem, QStringLiteral("/old/place/vantory")).failure,
        std::nullopt);
    const std::optional<QString> before = entryText();
    ASSERT_TRUE(disk.fill());

    const LaunchAtLoginManager::Outcome outcome =
        LaunchAtLoginManager::perform(LaunchAtLoginAction::registerItem, program);
    ASSERT_TRUE(outcome.failure);
    EXPECT_TRUE(outcome.failure->contains(QStringLiteral("No space left on device"))) << outcome.failure->toStdString();
    EXPECT_EQ(entryText(), before);
    // Hidden and system files are listed too, so a partly written temporary file left behind by
    // the failed write would show up beside the entry and the filler.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QFileInfo(AutostartEntry::filePath()).fileName(), QStringLiteral("filler")}));
}

TEST(LaunchAtLoginManagerTests, TheEntryPassesTheDesktopEntryValidator)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils, see scripts/deps)";
    test::TemporaryHome home;
    // The second path gathers characters that are special in an Exec value: quotes, the dollar
    // sign, the backtick and the backslash, and the percent sign, which starts a field code.
    for (const QString& path : {program, QStringLiteral("/home/a \"b\" 'c' $d `e` \\f 100% g;h&i|j/vantory"),
                                QStringLiteral("/opt/Café/vantory")}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_EQ(LaunchAtLoginManager::perform(LaunchAtLoginAction::registerItem, path).failure, std::nullopt);
        QProcess validate;
        validate.start(validator, {AutostartEntry::filePath()});
        // False when the validator could not be started or takes longer than a minute, so the exit
        // code below is read only from a finished run.
        ASSERT_TRUE(validate.waitForFinished(60'000));
        EXPECT_EQ(validate.exitCode(), 0);
        // It prints nothing when it has nothing to say, hints included.
        EXPECT_EQ(validate.readAllStandardOutput() + validate.readAllStandardError(), QByteArray());
    }
}
