/*
 * Checks when a FileLogger builds its message, what reaches the sink, and which text names each
 * category. The tests that log create a ScopedLogCapture first, then read back the lines it
 * recorded.
 */
#include "SharedCore/FileLogger.h"
#include "TestSupport/RecordingLogSink.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace vantory;

TEST(FileLoggerTests, DebugNeverBuildsItsMessage)
{
    test::ScopedLogCapture capture;
    int calls = 0;
    // The callable counts its own calls, so a message that was built and then dropped would still
    // show.
    FileLogger(LogCategory::launcher).debug([&] {
        ++calls;
        return QStringLiteral("never");
    });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(capture.messages().isEmpty());
}

TEST(FileLoggerTests, OtherLevelsBuildTheMessageExactlyOnceEvenWhenOff)
{
    test::ScopedLogCapture capture;
    // Switching the level off must only keep the line out of the sink: the callable still runs, so
    // its side effects don't depend on the log settings.
    capture.sink().setEnabled(LogLevel::info, false);
    const FileLogger logger(LogCategory::calendarLinks);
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
    // Passing this text through printf or QString::arg as a format would alter it or read
    // arguments that aren't there.
    FileLogger(LogCategory::launcher).info(QStringLiteral("100%d %s %n %1"));
    EXPECT_EQ(capture.messages(), QStringList{QStringLiteral("100%d %s %n %1")});
}

TEST(FileLoggerTests, CategoriesKeepTheTextsTheJournalIsFilteredBy)
{
    struct Case {
        LogCategory category;
        const char* text;
    };
    // The texts mix several spellings and are compared exactly, so making them uniform fails here.
    const Case cases[] = {
        {LogCategory::appDelegate, "AppDelegate"},
        {LogCategory::calendarLinks, "CalendarLinks"},
        {LogCategory::hotkeys, "hotkeys"},
        {LogCategory::icsTimeZone, "ics-timezone"},
        {LogCategory::joinHistory, "joinHistory"},
        {LogCategory::launcher, "launcher"},
        {LogCategory::meetingNotifications, "meeting-notifications"},
        {LogCategory::platformUsage, "platformUsage"},
        {LogCategory::settings, "settings"},
        {LogCategory::statusItem, "statusitem"},
        {LogCategory::systemCalendar, "SystemCalendar"},
    };
    // A category added to allLogCategories without a row here fails this check.
    ASSERT_EQ(std::size(cases), allLogCategories.size());
    QSet<QString> texts;
    for (const Case& c : cases) {
        EXPECT_EQ(FileLogger(c.category).category(), QString::fromUtf8(c.text)) << c.text;
        texts.insert(rawValue(c.category));
    }
    // Equal counts alone would let one category be listed twice and another be left out; this
    // finds the one left out.
    for (const LogCategory category : allLogCategories)
        EXPECT_TRUE(texts.contains(rawValue(category))) << rawValue(category).toStdString();
}
