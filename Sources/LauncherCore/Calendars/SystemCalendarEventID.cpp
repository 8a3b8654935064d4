#include "LauncherCore/Calendars/SystemCalendarEventID.h"

#include "LauncherCore/Calendars/CalendarEventRules.h"
#include "SharedCore/Url.h"

namespace vantory::SystemCalendarEventID {

QString make(const QString& calendarIdentifier, const QString& uid)
{
    return calendarIdentifier + u'/' + CalendarEventRules::idSafeUID(uid);
}

std::optional<Parts> parse(QStringView eventIdentifier)
{
    const qsizetype slash = eventIdentifier.indexOf(u'/');
    if (slash <= 0)
        return std::nullopt;
    // Every "%" of an escaped UID starts one of the escapes, so a plain percent-decoding undoes them.
    const auto uid = Url::percentDecode(eventIdentifier.sliced(slash + 1));
    if (!uid || uid->isEmpty())
        return std::nullopt;
    return Parts{eventIdentifier.first(slash).toString(), *uid};
}

} // namespace vantory::SystemCalendarEventID
