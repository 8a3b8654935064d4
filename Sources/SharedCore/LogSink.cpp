/*
 * Formats each log entry as one UTF-8 line and writes it to standard error, without filtering by
 * level.
 */
#include "SharedCore/LogSink.h"

#include <cstdio>

namespace vantory {

void StderrLogSink::write(LogLevel level, const QString& subsystem, const QString& category, const QString& message)
{
    const char* levelText = level == LogLevel::error ? "error" : level == LogLevel::notice ? "notice" : "info";
    // The four-argument arg() substitutes in one pass, so "%1" inside a message stays literal.
    const QByteArray line =
        QStringLiteral("%1[%2] %3: %4\n").arg(subsystem, category, QLatin1String(levelText), message).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

} // namespace vantory
