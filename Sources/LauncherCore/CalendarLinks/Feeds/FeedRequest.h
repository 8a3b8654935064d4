#pragma once

#include "SharedCore/Url.h"

#include <QNetworkRequest>
#include <QString>

#include <chrono>
#include <optional>

namespace vantory {

// One GET of a feed, for a check or a refresh; the validators make a refresh conditional.
struct FeedRequest {
    Url url;
    std::optional<QString> ifNoneMatch;
    std::optional<QString> ifModifiedSince;

    // The same address without validators.
    FeedRequest unconditional() const { return {url, std::nullopt, std::nullopt}; }

    // "Accept: text/calendar, */*;q=0.5", the validators that are set, no HTTP cache and no
    // cookies sent or kept, Qt's default redirect policy, which never follows a redirect to a less
    // safe scheme, and no size check of Qt's own on a compressed body (the download caps it).
    QNetworkRequest networkRequest() const;
};

} // namespace vantory
