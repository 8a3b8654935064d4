#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkResult.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedRequest.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedResponse.h"
#include "SharedCore/CancellationToken.h"

#include <QCoro/QCoroTask>

#include <chrono>

class QNetworkAccessManager;

namespace vantory::FeedDownload {

// The largest feed body accepted, after transfer decompression (20 MiB).
inline constexpr qint64 maxBodyBytes = 20'971'520;
// The body is read in pieces of this size.
inline constexpr qint64 readBytes = 65'536;

struct Timeouts {
    // The exchange is given up when nothing arrives for this long,
    std::chrono::milliseconds inactivity{30'000};
    // and in any case after this long.
    std::chrono::milliseconds total{60'000};
};

// Streams one response: a declared length beyond the cap is refused before the body is read, a
// body that grows beyond it (as decoded, for a compressed one) is refused after the read that
// crossed it, both as `notICalendar`. Every answer the server completed is a response, whatever its
// status. Transport failures map to `timedOut` (one of the two time-outs, or the transport's own),
// `cancelled` (the token was cancelled) or `unreachable` (anything else: a cut-off body, a
// compressed body that cannot be decoded, a redirect loop); TLS errors are never ignored. The
// status code is not looked at here.
// Runs on the thread of `session`, which needs an event loop.
QCoro::Task<CalendarLinkResult<FeedResponse>> download(QNetworkAccessManager& session, FeedRequest request,
                                                       Timeouts timeouts, CancellationToken cancellation);

} // namespace vantory::FeedDownload
