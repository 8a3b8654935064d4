/*
 * Sends each log line to the systemd journal as one entry with separate fields, or picks standard
 * error when the journal's socket is absent.
 */
#include "Platform/Journal/JournalLogSink.h"

#include <QFileInfo>

#include <syslog.h>
#include <systemd/sd-journal.h>

namespace vantory {

bool JournalLogSink::isJournalAvailable()
{
    return QFileInfo(QStringLiteral("/run/systemd/journal/socket")).exists();
}

std::shared_ptr<LogSink> JournalLogSink::makeDefault()
{
    if (isJournalAvailable())
        return std::make_shared<JournalLogSink>();
    return std::make_shared<StderrLogSink>();
}

void JournalLogSink::write(LogLevel level, const QString& subsystem, const QString& category, const QString& message)
{
    // Any level besides error and notice is sent as LOG_INFO.
    const int priority = level == LogLevel::error ? LOG_ERR : level == LogLevel::notice ? LOG_NOTICE : LOG_INFO;
    // Named locals keep the UTF-8 bytes alive while sd_journal_send reads their pointers; its
    // argument list must end with nullptr.
    const QByteArray text = message.toUtf8();
    const QByteArray identifier = subsystem.toUtf8();
    const QByteArray area = category.toUtf8();
    // The message is always an argument of "%s", never the format itself.
    sd_journal_send("MESSAGE=%s", text.constData(), "PRIORITY=%i", priority, "SYSLOG_IDENTIFIER=%s",
                    identifier.constData(), "VANTORY_CATEGORY=%s", area.constData(), nullptr);
}

} // namespace vantory
