#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace vantory::test {

// Direct access to the private keyring of a test session, past the store under test.
namespace KeyringTestItems {

struct RawItem {
    QString label;
    QMap<QString, QString> attributes;
    QByteArray secret;
    QString contentType;
};

// True inside run-in-private-session with --keyring; nothing else may be written to.
bool isPrivateKeyring();
// True inside run-in-private-session, with or without a keyring.
bool isPrivateSession();

// Every item whose "service" attribute is `service`, with its secret; nothing when the keyring
// cannot be read.
std::optional<QList<RawItem>> items(const QString& service);
// Plants an item with these two attributes and this secret in the default collection.
bool store(const QString& service, const QString& account, const QByteArray& secret);
// Locks the default collection (the login keyring).
bool lockDefaultCollection();

} // namespace KeyringTestItems
} // namespace vantory::test
