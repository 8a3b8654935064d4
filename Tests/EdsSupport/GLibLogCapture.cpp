/*
 * Copies warnings, criticals and errors from GLib's structured log into a list that tests can
 * read. The writer function stays installed, but appends only while the shared pointer is set,
 * which the constructor does and the destructor undoes. One mutex guards the pointer and its list,
 * since log calls can come from any thread.
 */
#include "EdsSupport/GLibLogCapture.h"

#include <glib.h>

#include <mutex>

namespace vantory::test {

namespace {

std::mutex capturing;
QStringList* captured = nullptr;

GLogWriterOutput write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        QString domain;
        QString message;
        for (gsize i = 0; i < count; ++i) {
            // GLib marks a NUL-terminated value with a negative length; otherwise the length
            // counts, and the bytes need not end in NUL.
            const auto text = [&] {
                return fields[i].length < 0
                           ? QString::fromUtf8(static_cast<const char*>(fields[i].value))
                           : QString::fromUtf8(static_cast<const char*>(fields[i].value), int(fields[i].length));
            };
            if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0)
                domain = text();
            else if (g_strcmp0(fields[i].key, "MESSAGE") == 0)
                message = text();
        }
        const char* kind = (level & G_LOG_LEVEL_ERROR)      ? "error"
                           : (level & G_LOG_LEVEL_CRITICAL) ? "critical"
                                                            : "warning";
        const std::lock_guard lock(capturing);
        if (captured)
            captured->append(QStringLiteral("%1 %2: %3").arg(QLatin1String(kind), domain, message));
    }
    // Runs for all levels and after the lock above is released, so slow output does not hold up
    // lines().
    return g_log_writer_default(level, fields, count, data);
}

} // namespace

GLibLogCapture::GLibLogCapture()
{
    static std::once_flag installed;
    std::call_once(installed, [] { g_log_set_writer_func(&write, nullptr, nullptr); });
    const std::lock_guard lock(capturing);
    captured = new QStringList;
}

GLibLogCapture::~GLibLogCapture()
{
    const std::lock_guard lock(capturing);
    delete captured;
    captured = nullptr;
}

QStringList GLibLogCapture::lines() const
{
    const std::lock_guard lock(capturing);
    return captured ? *captured : QStringList();
}

} // namespace vantory::test
