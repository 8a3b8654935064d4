#pragma once

#include "EdsSupport/EdsTestCalendar.h"

#include <gtest/gtest.h>

// These suites change the calendar store they reach: outside their private session they stop.
#define VANTORY_REQUIRE_PRIVATE_EDS_SESSION()                                                                          \
    do {                                                                                                               \
        if (!vantory::test::EdsTestCalendar::isPrivateSession())                                                       \
            GTEST_SKIP() << "needs its own calendar store: run it through Tests/TestSupport/run-in-private-session";   \
    } while (false)
