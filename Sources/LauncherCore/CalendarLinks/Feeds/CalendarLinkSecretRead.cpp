/*
 * Gives each outcome of an address read a fixed name.
 */
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretRead.h"

namespace vantory {

QString caseName(CalendarLinkSecretRead::Kind kind)
{
    switch (kind) {
    case CalendarLinkSecretRead::Kind::found:
        return QStringLiteral("found");
    case CalendarLinkSecretRead::Kind::absent:
        return QStringLiteral("absent");
    case CalendarLinkSecretRead::Kind::needsAccess:
        return QStringLiteral("needsAccess");
    case CalendarLinkSecretRead::Kind::unavailable:
        return QStringLiteral("unavailable");
    case CalendarLinkSecretRead::Kind::deferred:
        return QStringLiteral("deferred");
    }
    // Reached only by a value outside the enumeration, which yields a null string. Without a
    // default label, compilers can warn when a new kind is not handled.
    return {};
}

} // namespace vantory
