#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkURLError.h"
#include "SharedCore/Url.h"

#include <QString>
#include <QStringView>

#include <variant>

namespace vantory::CalendarLinkURL {

// The one calendar service whose links get a warning in the settings.
inline constexpr QStringView googleCalendarHost = u"calendar.google.com";

// A pasted text as a feed address: trimmed of white space and line breaks; https kept byte for
// byte (whatever the scheme's case); webcal and webcals become https with the rest unchanged;
// http is refused as insecure; anything without a scheme or a host, or with another scheme, is
// invalid. Host, path, query, port and user information are neither tested nor changed.
std::variant<Url, CalendarLinkURLError> normalize(QStringView text);

// The address in short, as logs and the screen may show it: "scheme://host/…". Path, query, port
// and user information never appear; the host is shown as written ("unknown" without one).
QString redacted(const Url& url);

// The host as log lines name it ("host=…") and user texts show it: as written, or "the server"
// without one.
QString displayHost(const Url& url);

// Whether the address belongs to Google Calendar (host compared without case).
bool isGoogle(const Url& url);

} // namespace vantory::CalendarLinkURL
