/*
 * Keeps log lines in memory so a test can check them. ScopedLogCapture puts a RecordingLogSink in
 * place of FileLogger's current sink and puts the old one back when it ends, so captures that nest
 * must end in reverse order. Lines are appended and read under one mutex, and readers get copies.
 */
#pragma once

#include "SharedCore/FileLogger.h"
#include "SharedCore/LogSink.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

namespace vantory::test {

// Captures FileLogger lines for assertions; installs itself for the lifetime of the guard.
class RecordingLogSink final : public LogSink {
public:
    struct Line {
        LogLevel level;
        QString subsystem;
        QString category;
        QString message;
    };

    // One bit for each level: a level of value 2 is tested with 1 << 2, which is 4, and the
    // initial mask 0b111 enables the values 0 to 2.
    bool isEnabled(LogLevel level) const override { return enabledLevels_ & (1 << int(level)); }
    void write(LogLevel level, const QString& subsystem, const QString& category, const QString& message) override
    {
        QMutexLocker lock(&mutex_);
        lines_.append({level, subsystem, category, message});
    }
    void setEnabled(LogLevel level, bool on)
    {
        enabledLevels_ = on ? (enabledLevels_ | (1 << int(level))) : (enabledLevels_ & ~(1 << int(level)));
    }
    QList<Line> lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    // Takes no lock itself: lines() locks, and the mutex is not recursive.
    QStringList messages() const
    {
        QStringList out;
        for (const Line& line : lines())
            out.append(line.message);
        return out;
    }
    void clear()
    {
        QMutexLocker lock(&mutex_);
        lines_.clear();
    }

private:
    mutable QMutex mutex_;
    QList<Line> lines_;
    int enabledLevels_ = 0b111;
};

class ScopedLogCapture {
public:
    // sink_ is declared before previous_ and so exists when setSink is called with it.
    ScopedLogCapture() : sink_(std::make_shared<RecordingLogSink>()), previous_(FileLogger::setSink(sink_)) { }
    ~ScopedLogCapture() { FileLogger::setSink(previous_); }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    RecordingLogSink& sink() { return *sink_; }
    QStringList messages() const { return sink_->messages(); }

private:
    std::shared_ptr<RecordingLogSink> sink_;
    std::shared_ptr<LogSink> previous_;
};

} // namespace vantory::test
