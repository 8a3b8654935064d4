#pragma once

#include "Platform/Secret/KeychainCalls.h"

namespace vantory::SecretServiceCalls {

// The keyring functions over libsecret and the session bus's Secret Service. Each call opens its
// own connection to the service under a main context of its own, so it may run on any thread and
// leaves nothing behind for another thread's event loop. Background functions never pass the
// unlock flag and dismiss any prompt the service hands back instead of showing it.
KeychainCopyResult copyMatching(const KeychainItemQuery& query, bool allowingInteraction);
qint32 update(const KeychainItemQuery& query, const QByteArray& data);
qint32 add(const KeychainItemQuery& query, const QString& label, const QByteArray& data);
qint32 remove(const KeychainItemQuery& query);
KeychainListResult listAccounts(const QString& service);

} // namespace vantory::SecretServiceCalls
