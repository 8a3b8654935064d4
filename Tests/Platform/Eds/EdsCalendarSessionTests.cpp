#include "Platform/Eds/EdsCalendarSession.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <memory>

using namespace vantory;

namespace {

SystemCalendarContents contents(const QString& title)
{
    SystemCalendarEvent event;
    event.eventIdentifier = QStringLiteral("work:") + title;
    event.title = title;
    event.start = Instant::fromSecsSinceEpoch(1'741'078'800);
    event.end = event.start.addSecs(1800);
    return {QStringLiteral("work"), std::nullopt, {event}};
}

} // namespace

// What a read of a calendar gave becomes what the calendar last gave only when it differs, and the
// read says so: a late answer equal to what was kept announces no change. A read that ends after its
// calendar was closed (removed, or no longer read) keeps nothing, also when the calendar was forgotten
// first, so that a closed calendar's meetings never stand again.
TEST(EdsCalendarSessionTests, KeepsWhatAReadGaveOnlyWhenItChangedAndNeverOnceTheCalendarIsClosed)
{
    EdsCalendarSession session(std::chrono::seconds(30), std::chrono::milliseconds(100));
    const std::unique_ptr<GCancellable, decltype(&g_object_unref)> open(g_cancellable_new(), &g_object_unref);
    const std::unique_ptr<GCancellable, decltype(&g_object_unref)> closed(g_cancellable_new(), &g_object_unref);
    g_cancellable_cancel(closed.get());

    const struct {
        const char* name;
        bool forgetFirst;
        SystemCalendarContents given;
        GCancellable* closing;
        bool changed;
        std::optional<QString> kept;
    } steps[] = {
        {"the first read", false, contents("Standup"), open.get(), true, "Standup"},
        {"a read that gave the same again", false, contents("Standup"), open.get(), false, "Standup"},
        {"a read that gave something else", false, contents("Review"), open.get(), true, "Review"},
        {"a read that ends once the calendar is closed", false, contents("Standup"), closed.get(), false, "Review"},
        {"a read that ends once the calendar is closed and forgotten", true, contents("Standup"), closed.get(), false,
         std::nullopt},
        {"the first read once the calendar is opened again", false, contents("Review"), open.get(), true, "Review"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.forgetFirst)
            session.forget(QStringLiteral("work"));
        EXPECT_EQ(session.keepIfChanged(step.given, step.closing), step.changed);
        const std::optional<SystemCalendarContents> kept = session.lastGiven(QStringLiteral("work"));
        EXPECT_EQ(kept ? std::optional(kept->events.value(0).title) : std::nullopt, step.kept);
    }
}
