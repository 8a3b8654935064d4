#pragma once

#include <QByteArray>
#include <QString>

namespace vantory::FeedBodyDigest {

// What identifies a feed body in a link's status: the SHA-256 of its bytes as 64 lower-case
// hexadecimal digits. An empty body has one too.
QString of(const QByteArray& body);

} // namespace vantory::FeedBodyDigest
