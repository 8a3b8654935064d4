/*
 * Drives libecal so that tests can fill, change and empty calendars in a throw-away Evolution Data
 * Server. The static factories build a Private that holds a source and, where the calendar was
 * opened, a client; the create variants all go through commit, which registers the source without
 * opening it. add, changeOccurrence and clear work through the client, while uid, reconnect and
 * remove need the source alone. GLib errors that are passed on to the caller go through fail,
 * which turns them into text.
 */
#include "EdsSupport/EdsTestCalendar.h"

#include <libecal/libecal.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

namespace vantory::test {

namespace {

// Takes ownership of the error and always returns false, so a caller can end with "return
// fail(...)" or "ok || fail(...)". A null error gives "unknown error"; a null reason drops the
// text, but the error is still freed.
bool fail(GError* error, QString* reason)
{
    if (reason)
        *reason = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    if (error)
        g_error_free(error);
    return false;
}

// One registry client serves the whole process and is kept until it ends; callers borrow the
// pointer and must not unref it. A failed connection leaves the static null, so the next call
// tries again.
ESourceRegistry* sharedRegistry(QString* reason)
{
    static ESourceRegistry* registry = nullptr;
    if (!registry) {
        GError* error = nullptr;
        registry = e_source_registry_new_sync(nullptr, &error);
        if (!registry)
            fail(error, reason);
    }
    return registry;
}

// The caller owns the returned component and releases it with g_object_unref. Null means that the
// text did not parse, and the reason then quotes it.
ICalComponent* component(const QString& text, QString* reason)
{
    ICalComponent* parsed = i_cal_component_new_from_string(text.toUtf8().constData());
    if (!parsed && reason)
        *reason = QStringLiteral("not an iCalendar component: %1").arg(text);
    return parsed;
}

} // namespace

struct EdsTestCalendar::Private {
    ESource* source = nullptr;
    // Null until the calendar is opened: commit leaves it so, and openPersonal, create or
    // reconnect fill it in.
    ECalClient* client = nullptr;

    // Drops this object's references and nothing more: the calendar itself stays in the registry
    // until remove is called.
    ~Private()
    {
        if (client)
            g_object_unref(client);
        if (source)
            g_object_unref(source);
    }
};

bool EdsTestCalendar::isPrivateSession()
{
    // The value must be exactly "1"; an unset variable counts as not private.
    return qEnvironmentVariable("VANTORY_PRIVATE_EDS_SESSION") == QStringLiteral("1");
}

EdsTestCalendar::EdsTestCalendar(std::unique_ptr<Private> d) : d_(std::move(d))
{
}

EdsTestCalendar::~EdsTestCalendar() = default;

std::unique_ptr<EdsTestCalendar> EdsTestCalendar::openPersonal(QString* error)
{
    if (!isPrivateSession()) {
        *error = QStringLiteral("not inside run-in-private-session");
        return nullptr;
    }
    ESourceRegistry* registry = sharedRegistry(error);
    if (!registry)
        return nullptr;
    auto d = std::make_unique<Private>();
    // Private owns the reference returned here, so the early return below releases it.
    d->source = e_source_registry_ref_builtin_calendar(registry);
    GError* failure = nullptr;
    EClient* client =
        e_cal_client_connect_sync(d->source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &failure);
    if (!client) {
        fail(failure, error);
        return nullptr;
    }
    // The cast adds no reference: the one that the connect call returned passes to Private.
    d->client = E_CAL_CLIENT(client);
    return std::unique_ptr<EdsTestCalendar>(new EdsTestCalendar(std::move(d)));
}

std::unique_ptr<EdsTestCalendar> EdsTestCalendar::create(const QString& displayName, const QString& color,
                                                         const QString& backend, QString* error)
{
    auto calendar = commit(displayName, color, backend, error);
    if (!calendar)
        return nullptr;
    // The calendar factory learns of a new source from its own copy of the registry, which can
    // lag behind ours on a busy machine: until it does, opening fails. Wait for it.
    QElapsedTimer waited;
    waited.start();
    // The time is checked after a failed attempt, so there is at least one try and the last may
    // end past the limit. A failure at 14.9 s is followed by a pause and another try; one at 15.2
    // s gives up with that try's message.
    for (;;) {
        GError* failure = nullptr;
        EClient* client = e_cal_client_connect_sync(calendar->d_->source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1),
                                                    nullptr, &failure);
        if (client) {
            calendar->d_->client = E_CAL_CLIENT(client);
            return calendar;
        }
        if (waited.elapsed() > 15000) {
            fail(failure, error);
            return nullptr;
        }
        g_clear_error(&failure);
        // Handles what is pending on the default main context without blocking, because no main
        // loop runs while this function waits.
        while (g_main_context_iteration(nullptr, false)) { }
        QThread::msleep(100);
    }
}

std::unique_ptr<EdsTestCalendar> EdsTestCalendar::createUnopenable(const QString& displayName, const QString& color,
                                                                   QString* error)
{
    // Stops after commit, since create would retry for its 15 seconds and then return nothing.
    return commit(displayName, color, QStringLiteral("no-such-backend"), error);
}

std::unique_ptr<EdsTestCalendar> EdsTestCalendar::createOnServer(const QString& displayName, quint16 port,
                                                                 QString* error)
{
    // Passing the port is what makes commit store a server address and move the source to the
    // CalDAV parent; the backend name alone would leave it under the local one.
    return commit(displayName, QStringLiteral("#e66100"), QStringLiteral("caldav"), error, port);
}

// Fills in a scratch source, commits it, then swaps it for the registry's own object. The result
// has no client, so add refuses to work on it until create or reconnect has set one.
std::unique_ptr<EdsTestCalendar> EdsTestCalendar::commit(const QString& displayName, const QString& color,
                                                         const QString& backend, QString* error,
                                                         std::optional<quint16> serverPort)
{
    if (!isPrivateSession()) {
        *error = QStringLiteral("not inside run-in-private-session");
        return nullptr;
    }
    ESourceRegistry* registry = sharedRegistry(error);
    if (!registry)
        return nullptr;
    GError* failure = nullptr;
    auto d = std::make_unique<Private>();
    // With neither a D-Bus object nor a uid given, this is a new source with a generated uid,
    // known to this process alone until it is committed.
    d->source = e_source_new(nullptr, nullptr, &failure);
    if (!d->source) {
        fail(failure, error);
        return nullptr;
    }
    e_source_set_parent(d->source, "local-stub");
    e_source_set_display_name(d->source, displayName.toUtf8().constData());
    auto* calendar = static_cast<ESourceSelectable*>(e_source_get_extension(d->source, E_SOURCE_EXTENSION_CALENDAR));
    e_source_backend_set_backend_name(E_SOURCE_BACKEND(calendar), backend.toUtf8().constData());
    e_source_selectable_set_color(calendar, color.toUtf8().constData());
    // The CalDAV parent replaces the local one set above. Host and port are stored twice, in the
    // WebDAV address and in the authentication settings, and have to agree.
    if (serverPort) {
        e_source_set_parent(d->source, "caldav-stub");
        const QByteArray address = QStringLiteral("http://127.0.0.1:%1/calendar/").arg(*serverPort).toUtf8();
        GUri* uri = g_uri_parse(address.constData(), G_URI_FLAGS_NONE, nullptr);
        e_source_webdav_set_uri(
            static_cast<ESourceWebdav*>(e_source_get_extension(d->source, E_SOURCE_EXTENSION_WEBDAV_BACKEND)), uri);
        g_uri_unref(uri);
        auto* authentication =
            static_cast<ESourceAuthentication*>(e_source_get_extension(d->source, E_SOURCE_EXTENSION_AUTHENTICATION));
        e_source_authentication_set_host(authentication, "127.0.0.1");
        e_source_authentication_set_port(authentication, *serverPort);
    }
    if (!e_source_registry_commit_source_sync(registry, d->source, nullptr, &failure)) {
        fail(failure, error);
        return nullptr;
    }
    // From here on the registry's own copy, which can be removed again.
    ESource* registered = e_source_registry_ref_source(registry, e_source_get_uid(d->source));
    // The scratch source can go only now, as its uid was needed for the lookup above. A null
    // result is stored too, which leaves Private's destructor nothing to unref.
    g_object_unref(d->source);
    d->source = registered;
    if (!d->source) {
        *error = QStringLiteral("the new calendar did not appear in the registry");
        return nullptr;
    }
    return std::unique_ptr<EdsTestCalendar>(new EdsTestCalendar(std::move(d)));
}

QString EdsTestCalendar::uid() const
{
    return QString::fromUtf8(e_source_get_uid(d_->source));
}

bool EdsTestCalendar::reconnect(QString* error)
{
    GError* failure = nullptr;
    EClient* client =
        e_cal_client_connect_sync(d_->source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &failure);
    // The old client is released only after the new one exists, so a failed attempt leaves the
    // object as it was.
    if (!client)
        return fail(failure, error);
    if (d_->client)
        g_object_unref(d_->client);
    d_->client = E_CAL_CLIENT(client);
    return true;
}

// Parses all the texts before sending any, so one that does not parse leaves the calendar
// untouched. The parsed events then go to the store in a single call.
bool EdsTestCalendar::add(const QStringList& events, QString* error)
{
    if (!d_->client) {
        *error = QStringLiteral("the calendar is not open");
        return false;
    }
    GSList* components = nullptr;
    for (const QString& text : events) {
        ICalComponent* parsed = component(text, error);
        if (!parsed) {
            g_slist_free_full(components, g_object_unref);
            return false;
        }
        components = g_slist_prepend(components, parsed);
    }
    // Prepending built the list backwards: texts A, B, C stand as C, B, A until this call restores
    // the caller's order.
    components = g_slist_reverse(components);
    GError* failure = nullptr;
    GSList* uids = nullptr;
    const bool created =
        e_cal_client_create_objects_sync(d_->client, components, E_CAL_OPERATION_FLAG_NONE, &uids, nullptr, &failure);
    g_slist_free_full(components, g_object_unref);
    g_slist_free_full(uids, g_free);
    return created || fail(failure, error);
}

bool EdsTestCalendar::changeOccurrence(const QString& event, QString* error)
{
    ICalComponent* parsed = component(event, error);
    if (!parsed)
        return false;
    GError* failure = nullptr;
    // E_CAL_OBJ_MOD_THIS limits the change to the occurrence that the RECURRENCE-ID names; the
    // rest of the series stays as it is.
    const bool changed = e_cal_client_modify_object_sync(d_->client, parsed, E_CAL_OBJ_MOD_THIS,
                                                         E_CAL_OPERATION_FLAG_NONE, nullptr, &failure);
    g_object_unref(parsed);
    return changed || fail(failure, error);
}

bool EdsTestCalendar::clear(QString* error)
{
    GSList* objects = nullptr;
    GError* failure = nullptr;
    // "#t" is the query that matches every object.
    if (!e_cal_client_get_object_list_sync(d_->client, "#t", &objects, nullptr, &failure))
        return fail(failure, error);
    bool ok = true;
    for (GSList* item = objects; item && ok; item = item->next) {
        const gchar* uid = i_cal_component_get_uid(static_cast<ICalComponent*>(item->data));
        // A series and its changed occurrences can be listed as separate components with one uid,
        // and E_CAL_OBJ_MOD_ALL removes them together. With two changed occurrences, the first
        // round removes the lot and the next two get "not found", which therefore counts as
        // success.
        ok = e_cal_client_remove_object_sync(d_->client, uid, nullptr, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE,
                                             nullptr, &failure)
             || g_error_matches(failure, E_CAL_CLIENT_ERROR, E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND);
        // Cleared after g_error_matches has read it and before the next call, which needs a null
        // error to write to. This is also why the message below is a general one.
        g_clear_error(&failure);
    }
    g_slist_free_full(objects, g_object_unref);
    if (!ok && error)
        *error = QStringLiteral("an event could not be removed");
    return ok;
}

bool EdsTestCalendar::remove(QString* error)
{
    GError* failure = nullptr;
    return e_source_remove_sync(d_->source, nullptr, &failure) || fail(failure, error);
}

} // namespace vantory::test
