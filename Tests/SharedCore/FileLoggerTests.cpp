#include "SharedCore/FileLogger.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

using namespace vantory;

TEST(FileLoggerTests, DebugNeverBuildsItsMessage)
{
    test::ScopedLogCapture capture;
    int calls = 0;
    FileLogger(QStringLiteral("launcher")).debug([&] {
        ++calls;
        return QStringLiteral("never");
    });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(capture.messages().isEmpty());
}

TEST(FileLoggerTests, OtherLevelsBuildTheMessageExactlyOnceEvenWhenOff)
{
    test::ScopedLogCapture capture;
    capture.sink().setEnabled(LogLevel::info, false);
    const FileLogger logger(QStringLiteral("CalendarLinks"));
    int calls = 0;
    const auto message = [&] {
        ++calls;
        return QStringLiteral("line %1").arg(calls);
    };
    logger.info(message);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(capture.messages().isEmpty());

    logger.notice(message);
    logger.error(message);
    EXPECT_EQ(calls, 3);
    const auto lines = capture.sink().lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].level, LogLevel::notice);
    EXPECT_EQ(lines[0].message, QStringLiteral("line 2"));
    EXPECT_EQ(lines[1].level, LogLevel::error);
    EXPECT_EQ(lines[1].subsystem, QStringLiteral("com.vantory.app"));
    EXPECT_EQ(lines[1].category, QStringLiteral("CalendarLinks"));
}

TEST(FileLoggerTests, FormatDirectivesAreWrittenLiterally)
{
    test::ScopedLogCapture capture;
    FileLogger(QStringLiteral("launcher")).info(QStringLiteral("100%d %s %n %1"));
    EXPECT_EQ(capture.messages(), QStringList{QStringLiteral("100%d %s %n %1")});
}
