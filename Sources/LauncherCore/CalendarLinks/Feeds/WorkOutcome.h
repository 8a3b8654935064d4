#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFetchError.h"
#include "LauncherCore/CalendarLinks/Feeds/Prepared.h"

#include <QString>

#include <optional>

namespace vantory::FeedWork {

// How a parse-and-expand job ended.
struct WorkOutcome {
    enum class Kind {
        // Parsing or preparation failed.
        failed,
        // Success.
        done,
        // There was no body to read.
        missing,
        // The job was cancelled before or while it held the gate.
        cancelled,
    };

    Kind kind = Kind::cancelled;
    // `failed`: the error, and the body's digest when the parse ran out of time.
    std::optional<CalendarLinkFetchError> error;
    std::optional<QString> timedOutBody;
    // `done`: the result, and the body's digest when the link's status records earlier time-outs.
    std::optional<Prepared> prepared;
    std::optional<QString> digest;

    static WorkOutcome failed(CalendarLinkFetchError error, std::optional<QString> timedOutBody)
    {
        return {Kind::failed, error, std::move(timedOutBody), std::nullopt, std::nullopt};
    }
    static WorkOutcome done(Prepared prepared, std::optional<QString> digest)
    {
        return {Kind::done, std::nullopt, std::nullopt, std::move(prepared), std::move(digest)};
    }
    static WorkOutcome missing() { return {Kind::missing, std::nullopt, std::nullopt, std::nullopt, std::nullopt}; }
    static WorkOutcome cancelled() { return {Kind::cancelled, std::nullopt, std::nullopt, std::nullopt, std::nullopt}; }
};

} // namespace vantory::FeedWork
