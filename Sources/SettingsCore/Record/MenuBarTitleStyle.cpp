/*
 * Maps each title style to its stored text and its display text, through switches that have to
 * cover every enumerator.
 */
#include "SettingsCore/Record/MenuBarTitleStyle.h"

namespace vantory {

QString rawValue(MenuBarTitleStyle value)
{
    switch (value) {
    case MenuBarTitleStyle::eventTitle:
        return QStringLiteral("eventTitle");
    case MenuBarTitleStyle::generic:
        return QStringLiteral("generic");
    case MenuBarTitleStyle::hidden:
        return QStringLiteral("hidden");
    }
    Q_UNREACHABLE();
    return {};
}

QString displayName(MenuBarTitleStyle value)
{
    switch (value) {
    case MenuBarTitleStyle::eventTitle:
        return QStringLiteral("Meeting title");
    case MenuBarTitleStyle::generic:
        // The curly quotes are part of the label and mark the word as literal text; being
        // non-ASCII, they need the file's encoding kept.
        return QStringLiteral("“Meeting”");
    case MenuBarTitleStyle::hidden:
        return QStringLiteral("None");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
