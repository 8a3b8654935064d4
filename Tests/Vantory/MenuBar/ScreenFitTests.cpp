#include "Vantory/MenuBar/ScreenFit.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

// The rule itself: moved in first, shrunk only where the room lacks, never below the minimum.
TEST(ScreenFit, MovesInAndShrinksTowardsTheMinimum)
{
    const QRect available(0, 28, 1024, 572);
    const QMargins frame(1, 24, 1, 1);
    struct Case {
        const char* name;
        QRect client;
        QSize minimum;
        QRect expected;
    };
    const Case cases[] = {
        {"inside already", QRect(100, 100, 400, 300), QSize(), QRect(100, 100, 400, 300)},
        {"too low: moved up", QRect(100, 400, 400, 300), QSize(), QRect(100, 599 - 300, 400, 300)},
        {"too tall: shrunk to the room", QRect(132, 20, 760, 560), QSize(680, 460), QRect(132, 52, 760, 547)},
        {"too far right: moved left", QRect(900, 100, 400, 300), QSize(), QRect(1023 - 400, 100, 400, 300)},
        {"the minimum is kept, top left inside", QRect(0, 0, 460, 640), QSize(380, 600), QRect(1, 52, 460, 600)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenFit::fitted(c.client, frame, c.minimum, available), c.expected) << c.name;
}

} // namespace
} // namespace vantory
