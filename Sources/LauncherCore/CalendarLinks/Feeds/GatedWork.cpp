/*
 * Turns a kind of gated work into fixed text; the switch has no default, so a new enumerator needs
 * its own case.
 */
#include "LauncherCore/CalendarLinks/Feeds/GatedWork.h"

namespace vantory {

QString rawValue(GatedWork kind)
{
    switch (kind) {
    case GatedWork::check:
        return QStringLiteral("check");
    case GatedWork::refresh:
        return QStringLiteral("refresh");
    case GatedWork::load:
        return QStringLiteral("load");
    case GatedWork::events:
        return QStringLiteral("events");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
