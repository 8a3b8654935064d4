#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretRead.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"
#include "SharedCore/Uuid.h"

#include <QFuture>
#include <QHash>

#include <memory>

namespace vantory {

// The feed store's reads of link addresses, without prompt, each on a keyring thread of its own
// (KeyringWorkers::runAtOnce): a read that hangs (a stopped keyring service answers only after its
// D-Bus time-outs) keeps no other link from being read. A link has one read at a time: asking
// again while it runs gives the running read, so the threads never outnumber the links, and a
// link asked for every few minutes never piles up reads. Nothing waits for these threads: a store
// that goes, or a process that ends, leaves a hung read behind. Used on one thread only.
class KeyringReads {
public:
    explicit KeyringReads(std::shared_ptr<CalendarLinkSecretStoring> secrets);

    QFuture<CalendarLinkSecretRead> read(const Uuid& id);

private:
    using Running = QHash<Uuid, QFuture<CalendarLinkSecretRead>>;

    std::shared_ptr<CalendarLinkSecretStoring> secrets_;
    Running running_;
};

} // namespace vantory
