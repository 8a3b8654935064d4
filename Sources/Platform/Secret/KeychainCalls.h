#pragma once

#include "LauncherCore/CalendarLinks/Feeds/KeychainInteractionGate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace vantory {

// One keyring item of the calendar-link store, named by its two attributes.
struct KeychainItemQuery {
    QString service;
    QString account;
};

struct KeychainCopyResult {
    qint32 status = 0; // KeychainStatus
    QByteArray data; // the secret, with success only
};

struct KeychainListResult {
    qint32 status = 0; // KeychainStatus
    QStringList accounts; // of every item of the service, locked or not, with success only
};

// The keyring functions the store calls, each returning a KeychainStatus; any may be called from
// any thread and may block. Only `copyMatching` with interaction, `update` and `add` may ask the
// user to unlock; the others never do. Tests replace them.
struct KeychainCalls {
    // The secret of the first item that matches. Without interaction a locked item gives
    // interactionNotAllowed; with it, an item that stays locked (prompt dismissed) gives userCanceled.
    std::function<KeychainCopyResult(const KeychainItemQuery&, bool allowingInteraction)> copyMatching;
    // Replaces the secret of every matching item; itemNotFound when there is none.
    std::function<qint32(const KeychainItemQuery&, const QByteArray& data)> update;
    // Creates an item with these attributes, label and secret in the default collection.
    std::function<qint32(const KeychainItemQuery&, const QString& label, const QByteArray& data)> add;
    // Deletes every matching item; itemNotFound when there is none.
    std::function<qint32(const KeychainItemQuery&)> remove;
    // The account attribute of every item of the service.
    std::function<KeychainListResult(const QString& service)> listAccounts;
    std::shared_ptr<KeychainInteractionGate> interaction;

    // The Secret Service through libsecret, with the process's one gate.
    static KeychainCalls system();
};

} // namespace vantory
