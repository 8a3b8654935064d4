#pragma once

#include "SharedCore/LogSink.h"

#include <memory>

namespace vantory {

// Writes FileLogger lines to the systemd journal with SYSLOG_IDENTIFIER=com.vantory.app and the
// area in VANTORY_CATEGORY (`journalctl SYSLOG_IDENTIFIER=com.vantory.app`).
class JournalLogSink final : public LogSink {
public:
    static bool isJournalAvailable();
    // The journal where one runs, else standard error.
    static std::shared_ptr<LogSink> makeDefault();

    bool isEnabled(LogLevel) const override { return true; }
    void write(LogLevel level, const QString& subsystem, const QString& category, const QString& message) override;
};

} // namespace vantory
