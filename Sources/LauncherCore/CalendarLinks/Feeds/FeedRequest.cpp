#include "LauncherCore/CalendarLinks/Feeds/FeedRequest.h"

#include <QUrl>

namespace vantory {

QNetworkRequest FeedRequest::networkRequest() const
{
    QNetworkRequest request(QUrl(url.text(), QUrl::StrictMode));
    request.setRawHeader("Accept", "text/calendar, */*;q=0.5");
    if (ifNoneMatch)
        request.setRawHeader("If-None-Match", ifNoneMatch->toLatin1());
    if (ifModifiedSince)
        request.setRawHeader("If-Modified-Since", ifModifiedSince->toLatin1());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The store's own timers bound the exchange; Qt's transfer time-out stays off.
    request.setTransferTimeout(0);
    // The download's own cap on the decoded body is the only size limit. Qt's check of the
    // compression ratio would cut a well-compressed feed short at 10 MiB, and past its threshold
    // it can leave the reply hanging instead of ending it.
    request.setDecompressedSafetyCheckThreshold(-1);
    return request;
}

} // namespace vantory
