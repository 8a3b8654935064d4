#pragma once

#include "SharedCore/EnumText.h"

#include <QString>
#include <QStringList>

#include <array>

namespace vantory {

// The calendar services the link help explains, in the order of its segments.
enum class CalendarLinkProvider { google, outlook, fastmail, iCloud, other };

template <> struct EnumCases<CalendarLinkProvider> {
    static constexpr std::array values{CalendarLinkProvider::google, CalendarLinkProvider::outlook,
                                       CalendarLinkProvider::fastmail, CalendarLinkProvider::iCloud,
                                       CalendarLinkProvider::other};
};

// "google", "outlook", "fastmail", "iCloud", "other".
QString rawValue(CalendarLinkProvider provider);
// The segment's label: "Google", "Outlook", …
QString displayName(CalendarLinkProvider provider);
// The heading above the steps: "Google Calendar", "outlook.live.com / Microsoft 365", …
QString title(CalendarLinkProvider provider);
// Where the provider keeps a calendar's private subscription address, step by step.
QStringList steps(CalendarLinkProvider provider);

} // namespace vantory
