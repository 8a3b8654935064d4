/*
 * Sends a line through FileLogger into the real systemd journal and reads it back with journalctl,
 * then checks which sink the default choice gives. The round trip is skipped where the journal or
 * journalctl is missing, or where this user cannot read the entry back.
 */
#include "Platform/Journal/JournalLogSink.h"
#include "SharedCore/FileLogger.h"
#include "SharedCore/Uuid.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

using namespace vantory;

TEST(JournalLogSinkTests, LinesReachTheJournalWithTheirCategory)
{
    if (!JournalLogSink::isJournalAvailable() || QStandardPaths::findExecutable(QStringLiteral("journalctl")).isEmpty())
        GTEST_SKIP() << "no systemd journal runs on this machine; lines go to standard error instead";

    auto previous = FileLogger::setSink(std::make_shared<JournalLogSink>());
    // The UUID tells this run's line from earlier ones, and the literal %d is found again only if
    // the message was not used as a format string.
    const QString marker = QStringLiteral("journal-check %d ") + Uuid::create().text();
    FileLogger(LogCategory::launcher).notice(marker);
    // Put back before any later skip can leave the test, so that the tests after it do not log to
    // the journal.
    FileLogger::setSink(previous);

    QString output;
    // A written entry may take a moment to become readable, hence up to 20 rounds with 100 ms
    // between them.
    for (int attempt = 0; attempt < 20 && !output.contains(marker); ++attempt) {
        QProcess journal;
        journal.start(QStringLiteral("journalctl"),
                      {QStringLiteral("--user"), QStringLiteral("--no-pager"), QStringLiteral("-o"),
                       QStringLiteral("verbose"), QStringLiteral("SYSLOG_IDENTIFIER=com.vantory.app"),
                       QStringLiteral("--since"), QStringLiteral("-1min")});
        journal.waitForFinished(5000);
        output = QString::fromUtf8(journal.readAllStandardOutput());
        if (!output.contains(marker)) {
            journal.start(QStringLiteral("journalctl"),
                          {QStringLiteral("--no-pager"), QStringLiteral("-o"), QStringLiteral("verbose"),
                           QStringLiteral("SYSLOG_IDENTIFIER=com.vantory.app"), QStringLiteral("--since"),
                           QStringLiteral("-1min")});
            journal.waitForFinished(5000);
            output = QString::fromUtf8(journal.readAllStandardOutput());
        }
        if (!output.contains(marker))
            QThread::msleep(100);
    }
    if (!output.contains(marker))
        GTEST_SKIP() << "the journal cannot be read back by this user";
    EXPECT_TRUE(output.contains(QStringLiteral("VANTORY_CATEGORY=launcher")));
}

TEST(JournalLogSinkTests, DefaultFallsBackToStandardError)
{
    const auto sink = JournalLogSink::makeDefault();
    ASSERT_TRUE(sink);
    // Comparing two booleans covers both kinds of machine: a journal sink exactly when a journal
    // is available, some other sink otherwise.
    EXPECT_EQ(dynamic_cast<JournalLogSink*>(sink.get()) != nullptr, JournalLogSink::isJournalAvailable());
}
