#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantory {

// A feed server's answer, whatever its status code: the callers decide what they accept.
struct FeedResponse {
    int statusCode = 0;
    // The "ETag" and "Last-Modified" fields, as sent.
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    // At most the download's cap, after any transfer decompression.
    QByteArray body;
};

} // namespace vantory
