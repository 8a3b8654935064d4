/*
 * Finds installed applications for bundle identifiers and opens links in them through GIO. The id
 * that findApplication returns is the one launch later loads again, so an application removed in
 * between ends as a failure value. launch is a coroutine: it starts GIO's asynchronous call, then
 * waits on a LaunchState that the GIO callback fills in and resumes from.
 */
#include "Platform/Gio/GioWorkspace.h"

#include "Platform/Gio/DesktopFileIds.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <coroutine>
#include <memory>
#include <utility>

namespace vantory::GioWorkspace {

namespace {

WorkspaceOpener::OpenFailure failureFrom(const GError* error)
{
    // For G_IO_ERROR_NOT_FOUND, whose code is 1, this gives "g-io-error-quark 1" with
    // isCancellation false.
    return {QString::fromUtf8(g_quark_to_string(error->domain)) + u' ' + QString::number(error->code),
            g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) != FALSE};
}

// The state a launch shares with its GIO callback: the callback fills in the outcome and resumes
// the coroutine waiting for it.
struct LaunchState {
    bool finished = false;
    std::optional<WorkspaceOpener::OpenFailure> failure;
    std::coroutine_handle<> waiter;
};

// If the callback has already run, await_ready returns true and the coroutine goes on without
// suspending; otherwise its handle is stored for the callback. The state has no lock, so callback
// and coroutine must run on the same thread.
struct LaunchAwaiter {
    std::shared_ptr<LaunchState> state;
    bool await_ready() const noexcept { return state->finished; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    std::optional<WorkspaceOpener::OpenFailure> await_resume() const { return state->failure; }
};

void onLaunched(GObject* source, GAsyncResult* result, gpointer data)
{
    // The heap-allocated shared_ptr that launch passed as data is owned here and freed on return;
    // GIO calls back once per launch, so it is freed once.
    const std::unique_ptr<std::shared_ptr<LaunchState>> holder(static_cast<std::shared_ptr<LaunchState>*>(data));
    const std::shared_ptr<LaunchState> state = *holder;
    GError* error = nullptr;
    if (!g_app_info_launch_uris_finish(G_APP_INFO(source), result, &error)) {
        state->failure = failureFrom(error);
        g_error_free(error);
    }
    // Set before resuming, so that an await that comes later does not suspend. The handle is empty
    // when nothing waits yet, and the exchange clears it so it cannot be resumed twice.
    state->finished = true;
    if (const std::coroutine_handle<> waiter = std::exchange(state->waiter, {}))
        waiter.resume();
}

// Takes over the caller's reference to info. The id belongs to info, so it is copied into a
// QString before the unref.
std::optional<QString> installedId(GAppInfo* info)
{
    if (!info)
        return std::nullopt;
    const char* id = g_app_info_get_id(info);
    std::optional<QString> result = id ? std::optional(QString::fromUtf8(id)) : std::nullopt;
    g_object_unref(info);
    return result;
}

} // namespace

std::optional<QString> findApplication(const QString& bundleIdentifier)
{
    // The table's order decides: with only chromium.desktop installed, com.google.Chrome fails on
    // its first two ids and yields the third.
    for (const QString& id : DesktopFileIds::forBundleIdentifier(bundleIdentifier)) {
        if (GDesktopAppInfo* info = g_desktop_app_info_new(id.toUtf8().constData())) {
            g_object_unref(info);
            return id;
        }
    }
    if (const std::optional<QString> scheme = DesktopFileIds::standInScheme(bundleIdentifier))
        return installedId(g_app_info_get_default_for_uri_scheme(scheme->toUtf8().constData()));
    return std::nullopt;
}

bool applicationFoldersReadable()
{
    const auto readable = [](const char* dataFolder) {
        const QByteArray folder = QByteArray(dataFolder) + "/applications";
        struct stat status { };
        // A missing folder hides no application, so it counts as readable; any other error, such
        // as EACCES, might hide one.
        if (stat(folder.constData(), &status) != 0)
            return errno == ENOENT || errno == ENOTDIR;
        if (!S_ISDIR(status.st_mode))
            return true; // GIO reads nothing there either
        DIR* listing = opendir(folder.constData());
        if (!listing)
            return false;
        closedir(listing);
        return true;
    };
    if (!readable(g_get_user_data_dir()))
        return false;
    for (const char* const* folder = g_get_system_data_dirs(); *folder; ++folder)
        if (!readable(*folder))
            return false;
    return true;
}

std::optional<bool> isInstalled(const QString& bundleIdentifier)
{
    if (findApplication(bundleIdentifier))
        return true;
    if (!applicationFoldersReadable())
        return std::nullopt;
    return false;
}

bool launchDefault(const QString& uri)
{
    GError* error = nullptr;
    const gboolean started = g_app_info_launch_default_for_uri(uri.toUtf8().constData(), nullptr, &error);
    if (error)
        g_error_free(error);
    return started != FALSE;
}

// Both parameters are references, and operations() passes a temporary for the URI. They may dangle
// once the coroutine has suspended, so read them only before the co_await.
QCoro::Task<std::optional<WorkspaceOpener::OpenFailure>> launch(const QString& uri, const QString& desktopFileId)
{
    GDesktopAppInfo* info = g_desktop_app_info_new(desktopFileId.toUtf8().constData());
    if (!info) {
        // Removed since it was found.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "application not installed");
        const WorkspaceOpener::OpenFailure failure = failureFrom(error);
        g_error_free(error);
        co_return failure;
    }

    auto state = std::make_shared<LaunchState>();
    // GIO hands each list element to the program as one argument; no shell ever sees it.
    const QByteArray uriBytes = uri.toUtf8();
    // The list only borrows the text: uriBytes lives in the coroutine's frame until the launch is
    // over, and g_list_free releases the nodes alone.
    GList* uris = g_list_append(nullptr, const_cast<char*>(uriBytes.constData()));
    g_app_info_launch_uris_async(G_APP_INFO(info), uris, nullptr, nullptr, &onLaunched,
                                 new std::shared_ptr<LaunchState>(state));
    g_list_free(uris);
    g_object_unref(info);
    co_return co_await LaunchAwaiter{state};
}

WorkspaceOpener::Operations operations(std::function<void()> beep)
{
    return {
        .applicationURL = &findApplication,
        .openWithDefaultApp = [](const Url& url) { return launchDefault(url.text()); },
        .openWithApplication = [](const Url& url,
                                  const QString& application) { return launch(url.text(), application); },
        .beep = std::move(beep),
    };
}

} // namespace vantory::GioWorkspace
