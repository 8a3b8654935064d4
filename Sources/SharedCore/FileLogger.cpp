/*
 * Routes log messages to one process-wide sink, whose pointer is swapped or copied only under a
 * mutex.
 */
#include "SharedCore/FileLogger.h"

#include <QMutex>

namespace vantory {

namespace {

QMutex& sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<LogSink>& currentSink()
{
    static std::shared_ptr<LogSink> sink = std::make_shared<StderrLogSink>();
    return sink;
}

} // namespace

std::shared_ptr<LogSink> FileLogger::setSink(std::shared_ptr<LogSink> sink)
{
    QMutexLocker lock(&sinkMutex());
    std::swap(currentSink(), sink);
    return sink;
}

std::shared_ptr<LogSink> FileLogger::sink()
{
    QMutexLocker lock(&sinkMutex());
    return currentSink();
}

void FileLogger::write(LogLevel level, const QString& message) const
{
    // This copy keeps the sink alive through the write even if setSink replaces it meanwhile, and
    // the mutex is not held while the sink runs.
    const std::shared_ptr<LogSink> target = sink();
    if (target && target->isEnabled(level))
        target->write(level, subsystem_, category_, message);
}

} // namespace vantory
