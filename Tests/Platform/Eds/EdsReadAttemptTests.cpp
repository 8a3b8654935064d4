#include "Platform/Eds/EdsReadAttempt.h"

#include <gtest/gtest.h>

using namespace vantory;

// Why a calendar left without contents is skipped, as the log says it. A calendar's own reason is
// said when it comes, also after the read's deadline: an open goes on past the deadline, and one
// that fails then says why, rather than only that the calendar did not answer in time.
TEST(EdsReadAttemptTests, TheSkipSaysTheCalendarsOwnReasonWheneverItCame)
{
    const QString failed = QStringLiteral("Calendar work could not be opened and is skipped: e-client-error-quark 3");
    const struct {
        const char* name;
        EdsReadAttempt attempt;
        bool deadlinePassed;
        std::optional<QString> message;
        LogLevel level;
    } cases[] = {
        {"its backend kept going away",
         {{}, failed, LogLevel::error, true},
         true,
         "Calendar work kept losing its backend and is skipped",
         LogLevel::error},
        {"its open failed after the deadline", {{}, failed, LogLevel::error, false}, true, failed, LogLevel::error},
        {"its open failed in time", {{}, failed, LogLevel::error, false}, false, failed, LogLevel::error},
        {"it left the registry",
         {{}, QStringLiteral("Calendar work is no longer in the registry"), LogLevel::notice},
         false,
         "Calendar work is no longer in the registry",
         LogLevel::notice},
        {"the deadline cut it off", {}, true, "Calendar work did not answer in time and is skipped", LogLevel::error},
        {"nothing went wrong", {}, false, std::nullopt, LogLevel::error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EdsReadAttempt::Report> report =
            c.attempt.skipReport(QStringLiteral("work"), c.deadlinePassed);
        EXPECT_EQ(report ? std::optional(report->message) : std::nullopt, c.message);
        EXPECT_EQ(report ? report->level : LogLevel::error, c.level);
    }
}
