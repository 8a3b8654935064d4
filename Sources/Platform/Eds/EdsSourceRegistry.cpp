/*
 * Connects to the calendar store's source registry, lists its enabled calendars and turns its
 * change signals into handler calls. The working data sits in a `State` held by shared pointer:
 * `connect` hands GLib a request with a weak pointer to it, so an answer that comes after the
 * object is gone finds no state and releases what it brought. The first registry that has sources
 * is adopted and wired to the signals; until then `calendars` is empty and `native` null. `stop`
 * is final: it drops the handler, cancels pending creations and lets go of the registry.
 */
#include "Platform/Eds/EdsSourceRegistry.h"

#include "SharedCore/CodePointOrder.h"
#include "SharedCore/FileLogger.h"

#include <libedataserver/libedataserver.h>

#include <algorithm>
#include <numeric>

namespace vantory {

namespace {

const FileLogger& logger()
{
    static const FileLogger instance(LogCategory::systemCalendar);
    return instance;
}

QString text(const gchar* utf8)
{
    return QString::fromUtf8(utf8);
}

// The null extension name lists sources of every kind. GLib's empty list is a null pointer, and
// the list holds a reference on each source, which is released with it.
bool hasSources(ESourceRegistry* registry)
{
    GList* sources = e_source_registry_list_sources(registry, nullptr);
    const bool any = sources != nullptr;
    g_list_free_full(sources, g_object_unref);
    return any;
}

} // namespace

struct EdsSourceRegistry::State {
    ESourceRegistry* registry = nullptr;
    std::function<void(const QString&)> changeHandler;
    // Cancels every creation of the registry under way at the stop.
    GCancellable* creation = g_cancellable_new();
    bool stopped = false;
    // Why the last attempt failed: attempts are repeated at every refresh, the same failure is
    // logged once.
    QString lastFailure;

    // Compares with the last message only: failures A, A, B, A are logged as A, B, A. A successful
    // connection in between does not clear the memory.
    void reportFailure(const QString& message)
    {
        if (message == lastFailure)
            return;
        lastFailure = message;
        logger().notice(message);
    }

    ~State()
    {
        stop();
        g_object_unref(creation);
    }

    // Runs again from the destructor, so each step tolerates a second call. Signals are
    // disconnected before the reference goes because a pointer from `native` can keep the registry
    // alive, while its handlers hold a raw `this`.
    void stop()
    {
        stopped = true;
        changeHandler = {};
        g_cancellable_cancel(creation);
        if (registry) {
            g_signal_handlers_disconnect_by_data(registry, this);
            g_clear_object(&registry);
        }
    }

    // True for a calendar and for the direct parent of one. A grandparent does not count, as a
    // single parent link is compared.
    bool holdsCalendars(ESource* source) const
    {
        if (e_source_has_extension(source, E_SOURCE_EXTENSION_CALENDAR))
            return true;
        const gchar* uid = e_source_get_uid(source);
        GList* calendars = e_source_registry_list_sources(registry, E_SOURCE_EXTENSION_CALENDAR);
        bool found = false;
        for (GList* item = calendars; item && !found; item = item->next)
            found = g_strcmp0(e_source_get_parent(E_SOURCE(item->data)), uid) == 0;
        g_list_free_full(calendars, g_object_unref);
        return found;
    }

    void sourceChanged(ESource* source, bool removed)
    {
        if (!changeHandler || !holdsCalendars(source))
            return;
        // A removed parent passes its own uid here, not those of its calendars.
        changeHandler(removed ? text(e_source_get_uid(source)) : QString());
    }

    static void onChanged(ESourceRegistry*, ESource* source, gpointer self)
    {
        static_cast<State*>(self)->sourceChanged(source, false);
    }
    static void onRemoved(ESourceRegistry*, ESource* source, gpointer self)
    {
        static_cast<State*>(self)->sourceChanged(source, true);
    }

    // Takes over the caller's reference without adding one; `stop` releases it.
    void adopt(ESourceRegistry* connected)
    {
        registry = connected;
        for (const char* signal : {"source-added", "source-changed", "source-enabled", "source-disabled"})
            g_signal_connect(registry, signal, G_CALLBACK(&State::onChanged), this);
        g_signal_connect(registry, "source-removed", G_CALLBACK(&State::onRemoved), this);
    }
};

namespace {

struct ConnectRequest {
    std::weak_ptr<EdsSourceRegistry::State> state;
    std::function<void(bool)> done;
    GCancellable* cancellable;

    ~ConnectRequest() { g_object_unref(cancellable); }
};

} // namespace

EdsSourceRegistry::EdsSourceRegistry() : state_(std::make_shared<State>())
{
}

EdsSourceRegistry::~EdsSourceRegistry() = default;

void EdsSourceRegistry::connect(std::function<void(bool connected)> done)
{
    if (state_->stopped)
        return;
    // The request holds the cancellable: it may answer after the state is gone.
    auto* request = new ConnectRequest{state_, std::move(done), G_CANCELLABLE(g_object_ref(state_->creation))};
    e_source_registry_new(
        request->cancellable,
        [](GObject*, GAsyncResult* result, gpointer data) {
            // Owns the request from here on, so each way out frees it and its hold on the
            // cancellable.
            std::unique_ptr<ConnectRequest> request(static_cast<ConnectRequest*>(data));
            GError* error = nullptr;
            ESourceRegistry* registry = e_source_registry_new_finish(result, &error);
            auto state = request->state.lock();
            // A registry stopped meanwhile takes nothing up and says nothing.
            if (state && state->stopped)
                state.reset();
            // Without the registry service the client still comes up, empty: a running service
            // always holds at least its built-in sources.
            if (registry && !hasSources(registry)) {
                g_object_unref(registry);
                registry = nullptr;
                if (state)
                    state->reportFailure(QStringLiteral("The calendar store is not installed or not running"));
            } else if (!registry) {
                // A creation cancelled by `stop` ends here too, but its state was reset above, so
                // nothing is logged.
                if (state)
                    state->reportFailure(
                        QStringLiteral("The calendar store is not reachable: %1").arg(text(error->message)));
                g_error_free(error);
            } else if (!state || state->registry) {
                // Nobody is left to take it, or an overlapping `connect` was adopted first;
                // keeping that one avoids connecting the signals to a second registry.
                g_object_unref(registry);
            } else {
                state->adopt(registry);
            }
            // Tells whether a registry is held now, not how this attempt went: a failed attempt
            // still answers true if an overlapping one succeeded.
            if (state)
                request->done(state->registry != nullptr);
        },
        request);
}

bool EdsSourceRegistry::isConnected() const
{
    return state_->registry != nullptr;
}

QList<EdsCalendarSource> EdsSourceRegistry::calendars() const
{
    QList<EdsCalendarSource> result;
    ESourceRegistry* registry = state_->registry;
    if (!registry)
        return result;
    GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
    for (GList* item = sources; item; item = item->next) {
        ESource* source = E_SOURCE(item->data);
        // The lookup gives null for a uid the registry does not know, which then counts as having
        // no parent. Otherwise it gives a reference, dropped at the end of the loop body.
        ESource* parent =
            e_source_get_parent(source) ? e_source_registry_ref_source(registry, e_source_get_parent(source)) : nullptr;
        if (!parent) {
            logger().info([&] {
                return QStringLiteral("Calendar %1 has no source and is left out").arg(text(e_source_get_uid(source)));
            });
            continue;
        }
        auto* extension = static_cast<ESourceSelectable*>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
        gchar* color = e_source_selectable_dup_color(extension);
        result.append({
            text(e_source_get_uid(source)),
            text(e_source_get_display_name(source)),
            text(e_source_get_display_name(parent)),
            color ? std::optional<QString>(text(color)) : std::nullopt,
        });
        g_free(color);
        g_object_unref(parent);
    }
    g_list_free_full(sources, g_object_unref);
    // Sorted by position, then moved once: swapping the entries makes g++ 12 warn, wrongly, that
    // their colour may be uninitialised.
    QList<qsizetype> order(result.size());
    // Positions are sorted rather than entries: with names C, A, B the order 0, 1, 2 becomes 1, 2,
    // 0.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype i, qsizetype j) {
        const EdsCalendarSource& a = result.at(i);
        const EdsCalendarSource& b = result.at(j);
        if (const auto o = CodePointOrder::compare(a.parentDisplayName, b.parentDisplayName); o != 0)
            return o < 0;
        if (const auto o = CodePointOrder::compare(a.displayName, b.displayName); o != 0)
            return o < 0;
        // Uids differ within a registry, so calendars with equal names still get one fixed order.
        return a.uid < b.uid;
    });
    QList<EdsCalendarSource> sorted;
    sorted.reserve(result.size());
    // Each position occurs once in `order`, so no entry is read after it was moved from.
    for (qsizetype i : order)
        sorted.append(std::move(result[i]));
    return sorted;
}

void EdsSourceRegistry::stop()
{
    state_->stop();
}

void EdsSourceRegistry::setChangeHandler(std::function<void(const QString& removedUid)> handler)
{
    state_->changeHandler = std::move(handler);
}

std::shared_ptr<ESourceRegistry> EdsSourceRegistry::native() const
{
    if (!state_->registry)
        return nullptr;
    // The pointer carries its own GObject reference, given back by the deleter, so it does not
    // depend on `State` living on.
    return {E_SOURCE_REGISTRY(g_object_ref(state_->registry)), [](ESourceRegistry* held) { g_object_unref(held); }};
}

} // namespace vantory
