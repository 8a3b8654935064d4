/*
 * Drives the helper by lines of text: it gets the first scheme as its argument and prints "ready",
 * then answers each command line with "sent". Commands and answers must stay paired, so command()
 * reads its answer before it returns.
 */
#include "VantoryDBus/SettingsPortalProcess.h"

namespace vantory::test {

SettingsPortalProcess::SettingsPortalProcess(std::optional<uint> colorScheme)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(VANTORY_SETTINGS_PORTAL_STAND_IN),
                   {colorScheme ? QString::number(*colorScheme) : QStringLiteral("none")});
    registered_ = process_.waitForStarted(10'000) && readLine("ready");
}

SettingsPortalProcess::~SettingsPortalProcess()
{
    // The helper gets up to five seconds to end by itself once its input closes; killing it is the
    // fallback.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5'000)) {
        process_.kill();
        process_.waitForFinished(5'000);
    }
}

bool SettingsPortalProcess::change(uint colorScheme)
{
    return command(QByteArray::number(colorScheme));
}

bool SettingsPortalProcess::changeOther()
{
    return command("other");
}

bool SettingsPortalProcess::command(const QByteArray& line)
{
    return registered_ && process_.write(line + '\n') == line.size() + 1 && process_.waitForBytesWritten(5'000)
           && readLine("sent");
}

bool SettingsPortalProcess::readLine(const QByteArray& expected)
{
    // Output may arrive in pieces, so the ten seconds apply to each piece, not to the whole line.
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(10'000))
            return false;
    return process_.readLine().trimmed() == expected;
}

} // namespace vantory::test
