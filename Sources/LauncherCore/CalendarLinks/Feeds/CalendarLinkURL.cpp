/*
 * Turns pasted text into an https feed address, and gives the short forms of an address for logs
 * and screen texts and the test for the Google Calendar host.
 */
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkURL.h"

#include "SharedCore/WhiteSpace.h"

namespace vantory::CalendarLinkURL {

using namespace Qt::StringLiterals;

std::variant<Url, CalendarLinkURLError> normalize(QStringView text)
{
    const QString trimmed = WhiteSpace::trimmedWhitespaceAndNewlines(text);
    const std::optional<Url> url = Url::parse(trimmed);
    if (!url)
        return CalendarLinkURLError::invalid;
    const QString scheme = url->scheme().toLower();
    // The host is tested before the scheme, so an http address without a host is invalid, not
    // insecure.
    if (scheme.isEmpty() || !url->hasAuthority() || url->rawHost().isEmpty())
        return CalendarLinkURLError::invalid;
    if (scheme == u"https")
        return *url;
    if (scheme == u"webcal" || scheme == u"webcals") {
        // Only the scheme changes; everything after it stays as the user wrote it.
        const std::optional<Url> https = Url::parse(u"https"_s + trimmed.sliced(url->scheme().size()));
        if (!https)
            return CalendarLinkURLError::invalid;
        return *https;
    }
    if (scheme == u"http")
        return CalendarLinkURLError::insecureHTTP;
    return CalendarLinkURLError::invalid;
}

QString redacted(const Url& url)
{
    const QString scheme = url.scheme();
    const QString host = url.rawHost();
    return (scheme.isEmpty() ? u"https"_s : scheme) + u"://"_s + (host.isEmpty() ? u"unknown"_s : host) + u"/…"_s;
}

QString displayHost(const Url& url)
{
    const QString host = url.rawHost();
    return host.isEmpty() ? u"the server"_s : host;
}

bool isGoogle(const Url& url)
{
    const QString host = url.host();
    return !host.isEmpty() && host.toLower() == googleCalendarHost;
}

} // namespace vantory::CalendarLinkURL
