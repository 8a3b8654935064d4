#pragma once

#include <QString>

namespace vantory {

enum class LogLevel { info, notice, error };

// Where FileLogger lines go: the journal in the application, standard error without one,
// a recorder in tests.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual bool isEnabled(LogLevel level) const = 0;
    // The message is one opaque text; sinks never treat it as a format.
    virtual void write(LogLevel level, const QString& subsystem, const QString& category, const QString& message) = 0;
};

class StderrLogSink final : public LogSink {
public:
    bool isEnabled(LogLevel) const override { return true; }
    void write(LogLevel level, const QString& subsystem, const QString& category, const QString& message) override;
};

} // namespace vantory
