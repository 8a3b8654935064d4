/*
 * Words each adoption error as a lower-case clause that fits into a longer message.
 */
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkAdoptError.h"

namespace vantory {

QString reason(CalendarLinkAdoptError error)
{
    switch (error) {
    case CalendarLinkAdoptError::cacheNotCopied:
        return QStringLiteral("its calendar saved on your computer couldn't be copied");
    case CalendarLinkAdoptError::linkRemoved:
        return QStringLiteral("the link was removed meanwhile");
    }
    // Both enumerators return above; a new one needs its own case.
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
