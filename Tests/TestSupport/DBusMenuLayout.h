#pragma once

#include <QDBusMessage>
#include <QString>

namespace vantory::test {

// The id of the top-level entry labelled `label` (mnemonic marks left out) in a dbusmenu
// `GetLayout` reply, or 0 where the reply is no layout or names no such entry: what a panel host
// reads before it sends the entry's `Event`.
int dbusMenuEntryID(const QDBusMessage& layoutReply, const QString& label);

} // namespace vantory::test
