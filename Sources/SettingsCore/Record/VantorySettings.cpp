/*
 * Supplies the default settings and carries dismissed meetings over when a calendar link changes
 * identity.
 */
#include "SettingsCore/Record/VantorySettings.h"

namespace vantory {

const VantorySettings& VantorySettings::defaults()
{
    static const VantorySettings value = [] {
        VantorySettings settings;
        settings.general.manualTimeZoneIdentifier = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        return settings;
    }();
    return value;
}

void VantorySettings::moveDismissedMeetings(const Uuid& fromLink, const Uuid& toLink)
{
    // The colon ends the link's part of the ID, so a link whose calendar ID merely begins with the
    // same text does not match.
    const QString oldPrefix = CalendarLink::calendarID(fromLink) + u':';
    const QString newPrefix = CalendarLink::calendarID(toLink) + u':';
    // Matches are collected first because changing the set while iterating over it would
    // invalidate the iterator.
    QStringList moved;
    for (const QString& id : std::as_const(dismissedMeetingIDs)) {
        if (id.startsWith(oldPrefix, Qt::CaseSensitive))
            moved.append(id);
    }
    for (const QString& id : std::as_const(moved)) {
        dismissedMeetingIDs.remove(id);
        dismissedMeetingIDs.insert(newPrefix + id.sliced(oldPrefix.size()));
    }
}

} // namespace vantory
