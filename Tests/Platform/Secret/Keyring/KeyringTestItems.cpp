// libsecret only: nothing Qt-signal based in this file.
#include "Platform/Secret/Keyring/KeyringTestItems.h"

#include <libsecret/secret.h>

#include <QtGlobal>

namespace vantory::test::KeyringTestItems {

namespace {

// Returns a reference that the caller must drop with g_object_unref, or null with the error set.
// The session is opened up front because secrets are transferred through it.
SecretService* service(GError** error)
{
    return secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error);
}

} // namespace

bool isPrivateKeyring()
{
    // Needs both variables, so a keyring flag that leaks into an ordinary session does not open
    // the user's own keyring to the tests.
    return isPrivateSession() && qEnvironmentVariable("VANTORY_PRIVATE_KEYRING") == QStringLiteral("1");
}

bool isPrivateSession()
{
    return qEnvironmentVariable("VANTORY_PRIVATE_SESSION") == QStringLiteral("1");
}

std::optional<QList<RawItem>> items(const QString& serviceName)
{
    // Checked before libsecret is called at all, so outside the private keyring no service is
    // contacted.
    if (!isPrivateKeyring())
        return std::nullopt;
    GError* error = nullptr;
    SecretService* secrets = service(&error);
    if (!secrets) {
        g_clear_error(&error);
        return std::nullopt;
    }
    // The table frees its keys and values itself, which is why both are duplicated with g_strdup;
    // the UTF-8 temporary is gone after the statement.
    GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("service"), g_strdup(serviceName.toUtf8().constData()));
    // With no schema, the match rests on the attributes alone. SECRET_SEARCH_ALL is needed to get
    // more than the first match. No unlock is requested, so locked items stay locked.
    GList* found =
        secret_service_search_sync(secrets, nullptr, attributes,
                                   SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    g_hash_table_unref(attributes);
    // A null list also means that nothing matched, so only the error tells a failure (nullopt)
    // from an empty result (an empty list).
    if (error) {
        g_clear_error(&error);
        g_object_unref(secrets);
        return std::nullopt;
    }
    QList<RawItem> listed;
    for (GList* node = found; node; node = node->next) {
        SecretItem* item = SECRET_ITEM(node->data);
        RawItem raw;
        gchar* label = secret_item_get_label(item);
        raw.label = QString::fromUtf8(label);
        g_free(label);
        GHashTable* itemAttributes = secret_item_get_attributes(item);
        GHashTableIter iter;
        gpointer key = nullptr;
        gpointer value = nullptr;
        g_hash_table_iter_init(&iter, itemAttributes);
        while (g_hash_table_iter_next(&iter, &key, &value))
            raw.attributes.insert(QString::fromUtf8(static_cast<const char*>(key)),
                                  QString::fromUtf8(static_cast<const char*>(value)));
        g_hash_table_unref(itemAttributes);
        // Null when the secret was not loaded, as for a locked item; the item is still listed,
        // with its secret and content type left empty.
        if (SecretValue* secret = secret_item_get_secret(item)) {
            gsize length = 0;
            const gchar* bytes = secret_value_get(secret, &length);
            // Copied with its length, so zero bytes survive, and before the unref below, because
            // the bytes belong to the value.
            raw.secret = QByteArray(bytes, qsizetype(length));
            raw.contentType = QString::fromUtf8(secret_value_get_content_type(secret));
            secret_value_unref(secret);
        }
        listed.append(raw);
    }
    // Frees the list together with the reference held on each item.
    g_list_free_full(found, g_object_unref);
    g_object_unref(secrets);
    return listed;
}

bool store(const QString& serviceName, const QString& account, const QByteArray& secret)
{
    if (!isPrivateKeyring())
        return false;
    GError* error = nullptr;
    SecretService* secrets = service(&error);
    if (!secrets) {
        g_clear_error(&error);
        return false;
    }
    GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("service"), g_strdup(serviceName.toUtf8().constData()));
    g_hash_table_insert(attributes, g_strdup("account"), g_strdup(account.toUtf8().constData()));
    // The length is passed explicitly, so a test can plant bytes that are not text.
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), "application/octet-stream");
    const bool stored = secret_service_store_sync(secrets, nullptr, attributes, SECRET_COLLECTION_DEFAULT,
                                                  "planted by a test", value, nullptr, &error);
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    // Does nothing when no error was set, so success and failure share this cleanup.
    g_clear_error(&error);
    g_object_unref(secrets);
    return stored;
}

bool lockDefaultCollection()
{
    if (!isPrivateKeyring())
        return false;
    GError* error = nullptr;
    SecretService* secrets = service(&error);
    if (!secrets) {
        g_clear_error(&error);
        return false;
    }
    SecretCollection* collection =
        secret_collection_for_alias_sync(secrets, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    // Stays false when no collection has the default alias, which can happen without an error.
    bool locked = false;
    if (collection) {
        GList* objects = g_list_append(nullptr, collection);
        // The call returns how many objects it locked; one was passed, so 1 is success.
        locked = secret_service_lock_sync(secrets, objects, nullptr, nullptr, &error) == 1;
        // Frees only the list cell; the collection's own reference is dropped separately.
        g_list_free(objects);
        g_object_unref(collection);
    }
    g_clear_error(&error);
    g_object_unref(secrets);
    return locked;
}

} // namespace vantory::test::KeyringTestItems
