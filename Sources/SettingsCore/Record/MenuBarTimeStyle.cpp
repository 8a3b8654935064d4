/*
 * Maps each time style to its stored text and its display text, through switches that have to
 * cover every enumerator.
 */
#include "SettingsCore/Record/MenuBarTimeStyle.h"

namespace vantory {

QString rawValue(MenuBarTimeStyle value)
{
    switch (value) {
    case MenuBarTimeStyle::countdown:
        return QStringLiteral("countdown");
    case MenuBarTimeStyle::startTime:
        return QStringLiteral("startTime");
    case MenuBarTimeStyle::hidden:
        return QStringLiteral("hidden");
    }
    Q_UNREACHABLE();
    return {};
}

QString displayName(MenuBarTimeStyle value)
{
    switch (value) {
    case MenuBarTimeStyle::countdown:
        return QStringLiteral("Countdown");
    case MenuBarTimeStyle::startTime:
        return QStringLiteral("Start time");
    // The enumerator and stored text say "hidden" while the user reads "None", so display text
    // cannot be used to look up a stored value.
    case MenuBarTimeStyle::hidden:
        return QStringLiteral("None");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
