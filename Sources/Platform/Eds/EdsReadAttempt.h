#pragma once

#include "LauncherCore/Calendars/SystemCalendarEvent.h"
#include "SharedCore/LogSink.h"

#include <QString>

#include <optional>

namespace vantory {

// What one attempt at a calendar (its open, or its read) gave: its contents, or why not.
struct EdsReadAttempt {
    std::optional<SystemCalendarContents> contents;
    // The calendar's own reason for failing (it could not be opened, or its backend refused the
    // read); empty when nothing failed but the time or the stop cut it off.
    QString skip;
    LogLevel skipLevel = LogLevel::error;
    // The process the calendar was opened in, or was being opened in, is gone or has closed it: a
    // client opened afresh reaches the backend that serves it now.
    bool backendGone = false;

    struct Report {
        QString message;
        LogLevel level = LogLevel::error;
    };
    // Why a calendar that this attempt left without contents is skipped: its backend kept going away;
    // else its own reason, also one that came after the read's deadline had passed (an open goes on
    // past it, and says then why it failed); else that it did not answer in time, when the deadline
    // passed. Nothing when nothing is known to have gone wrong.
    std::optional<Report> skipReport(const QString& uid, bool deadlinePassed) const;
};

} // namespace vantory
