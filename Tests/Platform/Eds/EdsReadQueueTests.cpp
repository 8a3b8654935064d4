#include "Platform/Eds/EdsReadQueue.h"

#include <gtest/gtest.h>

using namespace vantory;

namespace {

// A read that waits for its answer, marked by its window's start; or one for nobody.
EdsReadQueue::Job waited(qint64 mark)
{
    return {nullptr, Instant::fromMSecsSinceEpoch(mark), {}, {}, [](const auto&) { return true; }, false};
}
EdsReadQueue::Job forNobody(qint64 mark)
{
    return {nullptr, Instant::fromMSecsSinceEpoch(mark), {}, {}, [](const auto&) { return false; }, true};
}

using Outcome = EdsReadQueue::Outcome;

} // namespace

// One read runs at a time on a calendar's thread. A read asked while another runs is refused when
// someone asked for that one (an open that goes on is not waited for again), and follows it when it
// is a read again for nobody, after a change: a read asked then has its answer as soon as that read
// ends, rather than the calendar standing as it last gave itself. Reads for nobody ride on the one
// that follows.
TEST(EdsReadQueueTests, AReadFollowsARunningReadForNobodyAndIsRefusedBesideAWaitedOne)
{
    const struct {
        const char* name;
        std::vector<EdsReadQueue::Job> running;
        EdsReadQueue::Job asked;
        Outcome outcome;
        // The start of the read that runs after the one that ran; nothing: the calendar is free.
        std::optional<qint64> next;
    } cases[] = {
        {"nothing runs", {}, waited(1), Outcome::runNow, std::nullopt},
        {"nothing runs, a read again", {}, forNobody(1), Outcome::runNow, std::nullopt},
        {"a waited read runs", {waited(1)}, waited(2), Outcome::refused, std::nullopt},
        {"a waited read runs, a read again", {waited(1)}, forNobody(2), Outcome::follows, 2},
        {"a read again runs", {forNobody(1)}, waited(2), Outcome::follows, 2},
        {"a read again runs, another follows", {forNobody(1), forNobody(2)}, waited(3), Outcome::follows, 3},
        {"a read again runs, a waited read follows", {forNobody(1), waited(2)}, forNobody(3), Outcome::follows, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EdsReadQueue queue;
        for (EdsReadQueue::Job job : c.running)
            queue.ask(job);
        EdsReadQueue::Job asked = c.asked;
        EXPECT_EQ(queue.ask(asked), c.outcome);
        if (c.running.empty())
            continue;
        const std::optional<EdsReadQueue::Job> next = queue.next();
        EXPECT_EQ(next ? std::optional(next->start.msecsSinceEpoch()) : std::nullopt, c.next);
        // The one that followed has answered: the calendar is free for the next read.
        if (next) {
            EXPECT_FALSE(queue.next());
        }
        EdsReadQueue::Job later = waited(9);
        EXPECT_EQ(queue.ask(later), Outcome::runNow);
    }
}
