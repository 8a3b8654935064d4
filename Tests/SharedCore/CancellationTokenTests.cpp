/*
 * Checks that cancelling a token shows through its copies, and that a callback runs once, or not
 * at all if it was removed first.
 */
#include "SharedCore/CancellationToken.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

TEST(CancellationToken, CopiesShareOneFinalFlag)
{
    // Both are const, so cancel() must stay callable on a const token.
    const CancellationToken token;
    const CancellationToken copy = token;
    EXPECT_FALSE(copy.isCancelled());
    token.cancel();
    EXPECT_TRUE(copy.isCancelled());
    EXPECT_EQ(token, copy);
    EXPECT_FALSE(CancellationToken() == token);
}

TEST(CancellationToken, CallbacksRunOnceAndCanBeRemoved)
{
    const CancellationToken token;
    int first = 0, removed = 0;
    token.onCancel([&] { ++first; });
    const quint64 id = token.onCancel([&] { ++removed; });
    token.removeCallback(id);
    token.cancel();
    token.cancel();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(removed, 0);
    // Registered after the fact: runs at once.
    int late = 0;
    // The callback has already run, so there is none to remove and the returned id is 0.
    EXPECT_EQ(token.onCancel([&] { ++late; }), 0u);
    EXPECT_EQ(late, 1);
}

} // namespace
} // namespace vantory
