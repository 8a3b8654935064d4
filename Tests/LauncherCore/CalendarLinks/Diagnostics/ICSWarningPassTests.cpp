/*
 * Checks how a pass limits the warnings that one reading of a feed writes to the log. While a pass
 * lives, the first maxLines new warnings of its thread are written and further ones are only
 * counted; its destruction then writes one summary line for these. Written warnings stay in the
 * ICSLogOnce record after the pass ends, while those held back remain unseen and can be written by
 * a later pass.
 */
#include "LauncherCore/CalendarLinks/Diagnostics/ICSWarningPass.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/Zones/ICSTimeZoneResolver.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

class ICSWarningPassTest : public ::testing::Test {
protected:
    void SetUp() override { ICSLogOnce::resetForTesting(); }
    void TearDown() override { ICSLogOnce::resetForTesting(); }

    static void warn(int n)
    {
        ICSLogOnce::logOnce(QString::number(n), u"unsupported", [n] { return u"warning %1"_s.arg(n); });
    }

    test::ScopedLogCapture log;
};

TEST_F(ICSWarningPassTest, APassWritesItsShareOfLinesAndOneSummary)
{
    {
        const ICSWarningPass pass;
        for (int i = 0; i < 100; ++i)
            warn(i);
        // Zone fall-backs count against the same share.
        ICSTimeZoneResolver::logOnce(u"Private", [] { return u"zone"_s; });
        warn(0); // seen already: neither written nor counted
        EXPECT_EQ(log.messages().size(), ICSWarningPass::maxLines);
    }
    QStringList expected;
    for (int i = 0; i < ICSWarningPass::maxLines; ++i)
        expected.append(u"warning %1"_s.arg(i));
    // 100 warnings and one zone make 101; 32 are written, which leaves 69.
    expected.append(u"69 more warnings from this feed were not logged"_s);
    EXPECT_EQ(log.messages(), expected);

    // Only what was written is seen: the next pass over the same feed writes the next share of
    // what was held back, each warning once however often it comes back.
    log.sink().clear();
    {
        const ICSWarningPass pass;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 100; ++i)
                warn(i);
        }
    }
    expected.clear();
    for (int i = ICSWarningPass::maxLines; i < 2 * ICSWarningPass::maxLines; ++i)
        expected.append(u"warning %1"_s.arg(i));
    // Warnings 0 to 31 were seen in the first pass and 32 to 63 are written now, so 64 to 99 are
    // held back: 36 in all, not 36 for each round.
    expected.append(u"36 more warnings from this feed were not logged"_s);
    EXPECT_EQ(log.messages(), expected);
}

// A warning refused by one reading's share, such as the attendee cap's, is written by the next.
TEST_F(ICSWarningPassTest, AWarningHeldBackIsWrittenByALaterPass)
{
    const auto read = [](const QString& tzid) {
        const ICSWarningPass pass;
        for (int i = 0; i < ICSWarningPass::maxLines; ++i)
            warn(i);
        ICSTimeZoneResolver::logOnce(tzid, [] { return u"zone"_s; });
    };
    read(u"Private"_s);
    EXPECT_FALSE(log.messages().contains(u"zone"_s));
    log.sink().clear();
    // The 32 warnings are seen by now and use none of the share, so the zone gets its line and no
    // summary follows.
    read(u"Private"_s);
    EXPECT_EQ(log.messages(), QStringList{u"zone"_s});
}

TEST_F(ICSWarningPassTest, WithinTheShareOrWithoutAPassNothingIsHeldBack)
{
    {
        const ICSWarningPass pass;
        for (int i = 0; i < ICSWarningPass::maxLines; ++i)
            warn(i);
    }
    EXPECT_EQ(log.messages().size(), ICSWarningPass::maxLines);

    log.sink().clear();
    // Numbers from 1000 are new to the record, whereas 0 to 31 were written above and would stay
    // quiet.
    for (int i = 1000; i < 1100; ++i)
        warn(i);
    EXPECT_EQ(log.messages().size(), 100);
}

TEST_F(ICSWarningPassTest, AnInnerPassJoinsTheOuterAndOtherThreadsHaveTheirOwn)
{
    {
        const ICSWarningPass outer;
        for (int i = 0; i < ICSWarningPass::maxLines - 1; ++i)
            warn(i);
        {
            const ICSWarningPass inner;
            // Takes the 32nd and last line of the outer share; 101 is then held back and counted
            // by the outer pass.
            warn(100);
            warn(101);
        }
        EXPECT_EQ(log.messages().size(), ICSWarningPass::maxLines); // no summary yet
        std::thread other([] {
            const ICSWarningPass own;
            warn(200);
        });
        other.join();
        EXPECT_EQ(log.messages().size(), ICSWarningPass::maxLines + 1);
    }
    EXPECT_EQ(log.messages().last(), u"1 more warning from this feed was not logged"_s);
}

} // namespace
} // namespace vantory
