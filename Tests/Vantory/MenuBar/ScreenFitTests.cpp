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

// Where the window stands (a list the user dropped low): cut from below first, moved up only as far as
// its minimum needs, and moved in from the sides as any fit.
TEST(ScreenFit, InPlaceCutsFromBelowBeforeMovingUp)
{
    const QRect available(0, 28, 1280, 772);
    const QMargins frame(1, 24, 1, 1);
    const QSize minimum(380, 460);
    struct Case {
        const char* name;
        QRect client;
        QRect expected;
    };
    const Case cases[] = {
        {"inside already", QRect(100, 100, 460, 640), QRect(100, 100, 460, 640)},
        {"hangs off the bottom: cut to the room below", QRect(100, 194, 460, 640), QRect(100, 194, 460, 605)},
        {"lower than its minimum fits: moved up by the rest", QRect(100, 500, 460, 640),
         QRect(100, 799 - 460, 460, 460)},
        {"off the right side: moved in, its height kept", QRect(1200, 100, 460, 640), QRect(1279 - 460, 100, 460, 640)},
        {"above the top: moved down, then cut", QRect(100, 0, 460, 800), QRect(100, 52, 460, 747)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenFit::fittedInPlace(c.client, frame, minimum, available), c.expected) << c.name;
}

} // namespace
} // namespace vantory
