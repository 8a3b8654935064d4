// libsecret and GIO only: nothing Qt-signal based in this file.
#include "Platform/Secret/SecretServiceCalls.h"

#include "LauncherCore/CalendarLinks/Feeds/KeychainStatus.h"
#include "SharedCore/FileLogger.h"

#include <libsecret/secret.h>

#include <cstring>
#include <memory>

namespace vantory {

namespace {

const FileLogger& logger()
{
    static const FileLogger instance(LogCategory::calendarLinks);
    return instance;
}

// The items' schema. Matching ignores its name, so an item is found by "service" and "account"
// alone; the Secret Service records a schema name with every item anyway ("xdg:schema"), and this
// one says whose items they are.
const SecretSchema* calendarLinkSchema()
{
    // Static because libsecret gets a pointer to it with each search and store; it is built once,
    // on first use, whichever thread comes first.
    static const SecretSchema schema = [] {
        SecretSchema made;
        // Zeroing also ends the attribute list: libsecret reads entries up to the first null name,
        // here the third.
        std::memset(&made, 0, sizeof made);
        made.name = "com.vantory.app.CalendarLink";
        made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

// Deleters for the owning pointers below. unique_ptr skips them when it holds null, so a GError
// that was not set or a reply that did not come needs no check before it goes out of scope.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};

using ServicePointer = std::unique_ptr<SecretService, GObjectUnref>;
using ErrorPointer = std::unique_ptr<GError, GErrorFree>;
using TablePointer = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePointer = std::unique_ptr<SecretValue, SecretValueUnref>;
using VariantPointer = std::unique_ptr<GVariant, VariantUnref>;

// The items of a search, released together.
class ItemList {
public:
    // Takes over the list and one reference to each item. Null is a valid empty list, as GLib has
    // no other form for one.
    explicit ItemList(GList* items) : items_(items) { }
    ~ItemList() { g_list_free_full(items_, g_object_unref); }
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;

    bool isEmpty() const { return items_ == nullptr; }
    // The visitor gets a borrowed pointer, valid as long as the list lives.
    template <typename Visit> void forEach(Visit visit) const
    {
        for (GList* node = items_; node; node = node->next)
            visit(SECRET_ITEM(node->data));
    }
    // Needs a list that is not empty, since it reads the first node; check isEmpty() before.
    SecretItem* first() const { return SECRET_ITEM(items_->data); }

private:
    GList* items_;
};

// Everything made during one call belongs to this context and goes with it, whichever thread
// runs the call; no callback reaches the GUI thread's loop.
class CallContext {
public:
    CallContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
    ~CallContext()
    {
        // Has to run on the thread that pushed the context, and before the reference is dropped.
        // The functions below declare their CallContext first, so it is destroyed last, after the
        // service, items and errors made under it.
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    CallContext(const CallContext&) = delete;
    CallContext& operator=(const CallContext&) = delete;

private:
    GMainContext* context_;
};

// Translates a GError, which must not be null, into a KeychainStatus. It starts from
// internalFailure and the branches replace that for the errors they know, so an unknown domain or
// code keeps it. No branch yields success, and the callers rely on that: a failed step cannot pass
// for a good one.
qint32 statusOf(const GError* error, const char* operation)
{
    qint32 status = KeychainStatus::internalFailure;
    if (error->domain == SECRET_ERROR) {
        switch (error->code) {
        case SECRET_ERROR_IS_LOCKED:
            status = KeychainStatus::interactionNotAllowed;
            break;
        case SECRET_ERROR_NO_SUCH_OBJECT:
            status = KeychainStatus::itemNotFound;
            break;
        case SECRET_ERROR_PROTOCOL:
            status = KeychainStatus::decodeFailed;
            break;
        default:
            break;
        }
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        // Tested before the general G_IO_ERROR branch, which would otherwise report a cancelled
        // call as a keyring that is not available.
        status = KeychainStatus::userCanceled;
    } else if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        // These codes all mean that no usable service answered: it has no owner on the bus, could
        // not be started, did not reply in time or lacks the expected interface. Other bus errors,
        // such as G_DBUS_ERROR_ACCESS_DENIED, fall through to internalFailure and are logged.
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_UNKNOWN_METHOD:
        case G_DBUS_ERROR_UNKNOWN_OBJECT:
        case G_DBUS_ERROR_UNKNOWN_INTERFACE:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
        case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
        case G_DBUS_ERROR_SPAWN_FILE_INVALID:
        case G_DBUS_ERROR_SPAWN_NO_MEMORY:
            status = KeychainStatus::notAvailable;
            break;
        default:
            break;
        }
    } else if (error->domain == G_IO_ERROR) {
        // No session bus to connect to.
        status = KeychainStatus::notAvailable;
    }
    // A locked item, a missing item, a cancelled call and an absent keyring are ordinary states
    // and are not logged.
    if (status == KeychainStatus::internalFailure || status == KeychainStatus::decodeFailed) {
        // Domain and code only: the text of a remote error is the service's to word.
        const QString domain = QString::fromUtf8(g_quark_to_string(error->domain));
        logger().error([&] {
            return QStringLiteral("Calendar link keyring ") + QString::fromLatin1(operation)
                   + QStringLiteral(" failed error=") + domain + QLatin1Char(':') + QString::number(error->code);
        });
    }
    return status;
}

// Builds the search or store attributes. With a null account the table holds just the service,
// which matches the items of all links; with one it names a single link.
TablePointer attributesOf(const QString& service, const QString* account)
{
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    // The table frees its keys and values with g_free, so both must be g_strdup copies. The UTF-8
    // buffer is a temporary that ends with this statement.
    g_hash_table_insert(table, g_strdup("service"), g_strdup(service.toUtf8().constData()));
    if (account)
        g_hash_table_insert(table, g_strdup("account"), g_strdup(account->toUtf8().constData()));
    return TablePointer(table);
}

// Either a service or a status that says why there is none; callers test the pointer and pass the
// status on.
struct Opened {
    ServicePointer service;
    qint32 status = KeychainStatus::success;
};

Opened openService(bool withSession, const char* operation)
{
    GError* raw = nullptr;
    // A session is what secrets travel through. Removal and listing transfer none and skip setting
    // it up.
    const auto flags = withSession ? SECRET_SERVICE_OPEN_SESSION : SECRET_SERVICE_NONE;
    // Opens a new proxy instead of taking the shared one from secret_service_get_sync, which would
    // outlive the call and the main context it was made under.
    ServicePointer service(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, flags, nullptr, &raw));
    ErrorPointer error(raw);
    if (!service)
        return {nullptr, error ? statusOf(error.get(), operation) : KeychainStatus::internalFailure};
    return {std::move(service), KeychainStatus::success};
}

// Null items mean the search failed and status says why; an empty list means it worked and nothing
// matched. Callers check the two in that order.
struct Search {
    std::unique_ptr<ItemList> items;
    qint32 status = KeychainStatus::success;
};

Search search(SecretService* service, GHashTable* attributes, int flags, const char* operation)
{
    GError* raw = nullptr;
    GList* found =
        secret_service_search_sync(service, calendarLinkSchema(), attributes, SecretSearchFlags(flags), nullptr, &raw);
    ErrorPointer error(raw);
    // The error decides, not the list: a null list without an error is a search that found
    // nothing.
    if (error) {
        g_list_free_full(found, g_object_unref);
        return {nullptr, statusOf(error.get(), operation)};
    }
    return {std::make_unique<ItemList>(found), KeychainStatus::success};
}

// Copies the bytes with their explicit length, so the value does not depend on data afterwards.
ValuePointer textValue(const QByteArray& data)
{
    return ValuePointer(secret_value_new(data.constData(), data.size(), "text/plain"));
}

// Deletes one item without ever showing a prompt: a service that wants to ask the user first
// gets its prompt dismissed, and the item stays.
qint32 deleteWithoutPrompt(SecretItem* item)
{
    // A SecretItem is itself a proxy for the item's D-Bus object, so Delete can be called on it
    // directly. libsecret's own delete function would carry out a prompt the service asks for.
    GDBusProxy* proxy = G_DBUS_PROXY(item);
    GError* raw = nullptr;
    VariantPointer reply(g_dbus_proxy_call_sync(proxy, "Delete", g_variant_new("()"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                -1, nullptr, &raw));
    ErrorPointer error(raw);
    if (error)
        return statusOf(error.get(), "removal");
    const char* prompt = nullptr;
    // Delete answers with the object path of a prompt, or "/" when none is needed and the item is
    // gone. "&o" borrows the string from the reply, which therefore has to stay alive until prompt
    // is last used.
    g_variant_get(reply.get(), "(&o)", &prompt);
    if (prompt && std::strcmp(prompt, "/") != 0) {
        // The result of Dismiss is ignored: whether or not it arrives, the item counts as not
        // deleted.
        VariantPointer dismissed(g_dbus_connection_call_sync(
            g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy), prompt, "org.freedesktop.Secret.Prompt",
            "Dismiss", g_variant_new("()"), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr));
        return KeychainStatus::interactionNotAllowed;
    }
    return KeychainStatus::success;
}

} // namespace

namespace SecretServiceCalls {

KeychainCopyResult copyMatching(const KeychainItemQuery& query, bool allowingInteraction)
{
    const CallContext context;
    const Opened opened = openService(true, "read");
    if (!opened.service)
        return {opened.status, {}};
    const TablePointer attributes = attributesOf(query.service, &query.account);
    // Without SECRET_SEARCH_ALL the search returns at most one item. SECRET_SEARCH_UNLOCK is what
    // may bring up a prompt, so it is added only when the caller allows interaction.
    const int flags = SECRET_SEARCH_LOAD_SECRETS | (allowingInteraction ? SECRET_SEARCH_UNLOCK : 0);
    const Search found = search(opened.service.get(), attributes.get(), flags, "read");
    if (!found.items)
        return {found.status, {}};
    if (found.items->isEmpty())
        return {KeychainStatus::itemNotFound, {}};
    SecretItem* item = found.items->first();
    // A dismissed prompt is not an error to the search: the item comes back still locked. The same
    // locked item thus means userCanceled if the user could be asked and interactionNotAllowed if
    // not.
    if (secret_item_get_locked(item))
        return {allowingInteraction ? KeychainStatus::userCanceled : KeychainStatus::interactionNotAllowed, {}};
    // An unlocked item can still come without its secret. That is decodeFailed, not itemNotFound,
    // so the store does not take the link for one without an address.
    ValuePointer value(secret_item_get_secret(item));
    if (!value)
        return {KeychainStatus::decodeFailed, {}};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // The bytes belong to value, which is freed on return; the QByteArray is a copy made before
    // that.
    return {KeychainStatus::success, QByteArray(bytes, qsizetype(length))};
}

qint32 update(const KeychainItemQuery& query, const QByteArray& data)
{
    const CallContext context;
    const Opened opened = openService(true, "write");
    if (!opened.service)
        return opened.status;
    const TablePointer attributes = attributesOf(query.service, &query.account);
    // Takes all matches, not just the first: a duplicate left with the old address could be the
    // one a later read returns.
    const Search found =
        search(opened.service.get(), attributes.get(), SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK, "write");
    if (!found.items)
        return found.status;
    if (found.items->isEmpty())
        return KeychainStatus::itemNotFound;
    // The locks are checked before the first write, so a dismissed prompt leaves all items as they
    // were instead of changing the unlocked ones alone.
    bool locked = false;
    found.items->forEach([&](SecretItem* item) { locked = locked || secret_item_get_locked(item); });
    if (locked)
        return KeychainStatus::userCanceled; // the unlock prompt was dismissed: change nothing
    const ValuePointer value = textValue(data);
    qint32 status = KeychainStatus::success;
    // Stops writing at the first failure but does not undo earlier writes. With three items and a
    // failure on the second, the first has the new address, the other two keep the old one, and
    // the second's status is returned.
    found.items->forEach([&](SecretItem* item) {
        if (status != KeychainStatus::success)
            return;
        GError* raw = nullptr;
        secret_item_set_secret_sync(item, value.get(), nullptr, &raw);
        ErrorPointer error(raw);
        if (error)
            status = statusOf(error.get(), "write");
    });
    return status;
}

qint32 add(const KeychainItemQuery& query, const QString& label, const QByteArray& data)
{
    const CallContext context;
    const Opened opened = openService(true, "write");
    if (!opened.service)
        return opened.status;
    const TablePointer attributes = attributesOf(query.service, &query.account);
    const ValuePointer value = textValue(data);
    GError* raw = nullptr;
    const QByteArray labelText = label.toUtf8();
    // Storing may ask the user to unlock the default collection. If an item with the same
    // attributes is already in that collection, libsecret updates it instead of adding another, so
    // one created since the caller's update is not doubled.
    const bool stored =
        secret_service_store_sync(opened.service.get(), calendarLinkSchema(), attributes.get(),
                                  SECRET_COLLECTION_DEFAULT, labelText.constData(), value.get(), nullptr, &raw);
    ErrorPointer error(raw);
    if (!stored)
        return error ? statusOf(error.get(), "write") : KeychainStatus::internalFailure;
    return KeychainStatus::success;
}

qint32 remove(const KeychainItemQuery& query)
{
    const CallContext context;
    const Opened opened = openService(false, "removal");
    if (!opened.service)
        return opened.status;
    const TablePointer attributes = attributesOf(query.service, &query.account);
    // Locked items are found as well, since SECRET_SEARCH_UNLOCK only governs unlocking. Whether
    // one of them can be deleted without asking is left to the service.
    const Search found = search(opened.service.get(), attributes.get(), SECRET_SEARCH_ALL, "removal");
    if (!found.items)
        return found.status;
    if (found.items->isEmpty())
        return KeychainStatus::itemNotFound;
    qint32 status = KeychainStatus::success;
    // Unlike update, goes on after a failure, so that as many items as possible are removed, and
    // returns the first error. An item that vanished since the search counts as removed. Example:
    // the first of three needs a prompt, the second is deleted, the third is already gone; the
    // result is interactionNotAllowed and the first item remains.
    found.items->forEach([&](SecretItem* item) {
        const qint32 deleted = deleteWithoutPrompt(item);
        if (deleted != KeychainStatus::success && deleted != KeychainStatus::itemNotFound
            && status == KeychainStatus::success)
            status = deleted;
    });
    return status;
}

KeychainListResult listAccounts(const QString& service)
{
    const CallContext context;
    const Opened opened = openService(false, "listing");
    if (!opened.service)
        return {opened.status, {}};
    // A null account searches by service alone. Attributes can be read while an item is locked, so
    // this needs neither a session nor an unlock.
    const TablePointer attributes = attributesOf(service, nullptr);
    const Search found = search(opened.service.get(), attributes.get(), SECRET_SEARCH_ALL, "listing");
    if (!found.items)
        return {found.status, {}};
    KeychainListResult listed;
    found.items->forEach([&](SecretItem* item) {
        const TablePointer itemAttributes(secret_item_get_attributes(item));
        if (!itemAttributes)
            return;
        // Both strings belong to the attribute table and must be copied before it goes at the end
        // of this visit.
        const auto* serviceValue = static_cast<const char*>(g_hash_table_lookup(itemAttributes.get(), "service"));
        const auto* account = static_cast<const char*>(g_hash_table_lookup(itemAttributes.get(), "account"));
        // Checks the item's own attributes again: one that lacks an account or has another service
        // is left out, without failing the listing.
        if (serviceValue && account && service == QString::fromUtf8(serviceValue))
            listed.accounts.append(QString::fromUtf8(account));
    });
    // With no match this is an empty list in its default status, not itemNotFound as in remove.
    return listed;
}

} // namespace SecretServiceCalls

} // namespace vantory
