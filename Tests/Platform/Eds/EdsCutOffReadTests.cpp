#include "Platform/Eds/EdsTestReads.h"
#include "Platform/Eds/EdsTestSupport.h"

#include "Platform/Eds/CalendarService.h"
#include "Platform/Eds/EdsEventStore.h"

#include <QDeadlineTimer>
#include <QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace vantory;
using vantory::test::EdsTestCalendar;

namespace {

// The hold that Helpers/HoldOccurrenceExpansion.c, preloaded, puts on the expansion of each event
// into its occurrences: each waits until its read is cut off. Nothing without it.
class ExpansionHold {
public:
    ExpansionHold()
        : hold_(reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "vantory_expansion_hold"))),
          heldCount_(reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "vantory_expansion_held_count")))
    {
    }
    ~ExpansionHold()
    {
        if (isLoaded())
            hold_(0);
    }
    ExpansionHold(const ExpansionHold&) = delete;
    ExpansionHold& operator=(const ExpansionHold&) = delete;

    bool isLoaded() const { return hold_ && heldCount_; }
    void hold(bool on) { hold_(on ? 1 : 0); }
    // How many expansions have waited for their read's cut so far.
    int heldCount() const { return heldCount_(); }

private:
    void (*hold_)(int);
    int (*heldCount_)();
};

} // namespace

// The deadline of a read passes while the calendar's occurrences are gathered: the gathering stops,
// and what it had by then is only part of the calendar. It is neither the read's nor kept: the
// calendar stands as it last gave itself, whole, in that read, in the meetings in hand, and in the
// reads it misses afterwards.
TEST(EdsCutOffReadTests, AReadCutOffWhileItsOccurrencesAreGatheredLeavesTheCalendarAsItLastWasWhole)
{
    VANTORY_REQUIRE_PRIVATE_EDS_SESSION();
    ExpansionHold expansions;
    ASSERT_TRUE(expansions.isLoaded()) << "Helpers/HoldOccurrenceExpansion is not preloaded";
    QString error;
    const auto calendar =
        EdsTestCalendar::create(QStringLiteral("Gathered"), QStringLiteral("#33d17a"), QStringLiteral("local"), &error);
    ASSERT_TRUE(calendar) << error.toStdString();
    QStringList events;
    QStringList expected;
    for (int hour = 10; hour < 15; ++hour) {
        const QString at = QString::number(hour);
        expected.append(QStringLiteral("Meeting at ") + at);
        events.append(QStringLiteral("BEGIN:VEVENT\nUID:gathered-") + at + QStringLiteral("\nSUMMARY:Meeting at ") + at
                      + QStringLiteral("\nDTSTART:20250304T") + at + QStringLiteral("0000Z\nDTEND:20250304T") + at
                      + QStringLiteral("3000Z\nEND:VEVENT"));
    }
    ASSERT_TRUE(calendar->add(events, &error)) << error.toStdString();

    auto store = std::make_shared<EdsEventStore>(EdsTimeouts{std::chrono::seconds(20), std::chrono::seconds(5)});
    CalendarService service(store, nullptr, test::fixedReadClock);
    ASSERT_EQ(QCoro::waitFor(service.requestAccessIfNeeded()), CalendarAccess::granted);
    const QSet<QString> uids{calendar->uid()};
    const auto read = [&] { return QCoro::waitFor(service.fetchMeetings(3, 1, true, true, true, uids)); };
    const auto inHand = [&] {
        return test::titles(
            QCoro::waitFor(service.meetingsInHand(3, 1, true, true, true, uids)).value_or(QList<Meeting>()));
    };
    // A loaded machine may open it only after a few tries, with so short a deadline.
    CalendarFetchResult whole = read();
    for (int tries = 0; tries < 10 && !whole.coverage.readCalendarIDs.contains(calendar->uid()); ++tries)
        whole = read();
    ASSERT_TRUE(whole.coverage.readCalendarIDs.contains(calendar->uid())) << "the calendar was never read";
    ASSERT_EQ(test::titles(whole.meetings), expected);

    expansions.hold(true);
    const CalendarFetchResult cutOff = read();
    EXPECT_EQ(test::titles(cutOff.meetings), expected);
    EXPECT_FALSE(cutOff.coverage.readCalendarIDs.contains(calendar->uid())) << "a read cut off was counted as read";
    ASSERT_TRUE(QTest::qWaitFor([&] { return expansions.heldCount() > 0; }, 60000))
        << "the read's gathering never began";

    // The read cut off goes on to its end. A later read reaches the calendar only after that, on the
    // calendar's own thread (until then the calendar is busy, and reads pass it by), and is cut off
    // in its gathering in turn: it too stands on what the calendar last gave, by then.
    const int heldBefore = expansions.heldCount();
    CalendarFetchResult later;
    const QDeadlineTimer patience(60000);
    do {
        later = read();
    } while (expansions.heldCount() == heldBefore && !patience.hasExpired());
    ASSERT_GT(expansions.heldCount(), heldBefore) << "no later read reached the calendar";
    EXPECT_EQ(test::titles(later.meetings), expected);
    EXPECT_FALSE(later.coverage.readCalendarIDs.contains(calendar->uid()));
    EXPECT_EQ(inHand(), expected);
    expansions.hold(false);
}
