/*
 * Gives each preferences section two fixed texts, a lower-case raw value and a capitalised title.
 */
#include "SettingsCore/Preferences/PreferencesSection.h"

namespace vantory {

QString rawValue(PreferencesSection value)
{
    // Without a default case, compilers that check enum switches can warn when a section is added
    // but not handled here.
    switch (value) {
    case PreferencesSection::meetings:
        return QStringLiteral("meetings");
    case PreferencesSection::calendars:
        return QStringLiteral("calendars");
    case PreferencesSection::joining:
        return QStringLiteral("joining");
    case PreferencesSection::general:
        return QStringLiteral("general");
    case PreferencesSection::about:
        return QStringLiteral("about");
    }
    Q_UNREACHABLE();
    return {};
}

QString displayName(PreferencesSection value)
{
    switch (value) {
    case PreferencesSection::meetings:
        return QStringLiteral("Meetings");
    case PreferencesSection::calendars:
        return QStringLiteral("Calendars");
    case PreferencesSection::joining:
        return QStringLiteral("Joining");
    case PreferencesSection::general:
        return QStringLiteral("General");
    case PreferencesSection::about:
        return QStringLiteral("About");
    }
    // Reached only with a value outside the enumerators, which callers must not pass; the return
    // after it satisfies the function's signature.
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
