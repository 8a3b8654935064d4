#include "Platform/Gio/WorkspaceOpener.h"

#include "LauncherCore/Links/MeetingURLExtractor.h"
#include "SharedCore/FileLogger.h"

namespace vantory {

namespace {

const FileLogger logger(LogCategory::launcher);

// Only join links (the web's schemes and the meeting platforms' own) go to the default handler, so
// that a link of any other scheme never starts whatever the desktop registered for it.
bool openWithDefaultHandler(const WorkspaceOpener::Operations& operations, const Url& url)
{
    if (!MeetingURLExtractor::isOpenableJoinURL(url))
        return false;
    return operations.openWithDefaultApp(url);
}

QCoro::Task<> finishLaunch(std::shared_ptr<const WorkspaceOpener::Operations> operations, Url url,
                           QString bundleIdentifier, QCoro::Task<std::optional<WorkspaceOpener::OpenFailure>> launch)
{
    const std::optional<WorkspaceOpener::OpenFailure> failure = co_await std::move(launch);
    if (!failure)
        co_return;
    if (failure->isCancellation) {
        logger.info([&] {
            return QStringLiteral("opening the meeting link in ") + bundleIdentifier + QStringLiteral(" was cancelled");
        });
        co_return;
    }
    logger.error([&] {
        return bundleIdentifier + QStringLiteral(" could not open the meeting link (") + failure->code
               + QStringLiteral("); opening it with its default app");
    });
    if (!openWithDefaultHandler(*operations, url))
        operations->beep();
}

} // namespace

WorkspaceOpener::WorkspaceOpener(Operations operations)
    : operations_(std::make_shared<const Operations>(std::move(operations)))
{
}

bool WorkspaceOpener::open(const Url& url, const std::optional<QString>& bundleIdentifier)
{
    if (bundleIdentifier) {
        if (const std::optional<QString> application = operations_->applicationURL(*bundleIdentifier)) {
            // Runs on by itself; the outcome is only logged, fallen back from, or beeped at.
            finishLaunch(operations_, url, *bundleIdentifier, operations_->openWithApplication(url, *application));
            return true;
        }
    }
    return openWithDefaultHandler(*operations_, url);
}

bool WorkspaceOpener::openOwnAddress(const Url& url)
{
    if (operations_->openWithDefaultApp(url))
        return true;
    // The scheme only: the rest of the user's address may hold a PIN or a phone number.
    logger.error(
        [&] { return QStringLiteral("no application opens ") + url.scheme().toLower() + QStringLiteral(": links"); });
    operations_->beep();
    return false;
}

} // namespace vantory
