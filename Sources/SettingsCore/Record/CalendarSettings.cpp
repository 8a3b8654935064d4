/*
 * Changes and answers questions about which calendars are read. System calendars are a set of
 * chosen identifiers in which empty stands for all. Links are a list, with colour and off mark
 * held apart under the link's calendar identifier, so the link methods update these collections
 * together.
 */
#include "SettingsCore/Record/CalendarSettings.h"

#include <algorithm>

namespace vantory {

bool CalendarSettings::isCalendarEnabled(const QString& calendarID, const QSet<QString>&) const
{
    return selectedCalendarIDs.isEmpty() || selectedCalendarIDs.contains(calendarID);
}

void CalendarSettings::setCalendar(const QString& calendarID, bool enabled, const QSet<QString>& allCalendarIDs)
{
    // Empty means all, so switching one off has to start from the full set: with A, B and C shown
    // and nothing stored, switching off B stores A and C, and switching it on again stores the
    // empty set.
    QSet<QString> selection = selectedCalendarIDs.isEmpty() ? allCalendarIDs : selectedCalendarIDs;
    if (enabled)
        selection.insert(calendarID);
    else
        selection.remove(calendarID);
    selectedCalendarIDs = selection == allCalendarIDs ? QSet<QString>() : selection;
}

void CalendarSettings::addLink(const CalendarLink& link, const QString& colorHex)
{
    calendarLinks.append(link);
    calendarColorOverrides.insert(link.calendarID(), colorHex);
    // Clears an off mark left under this identifier, so an added link starts out enabled.
    disabledCalendarLinkIDs.remove(link.calendarID());
}

void CalendarSettings::replaceLink(const Uuid& id, const CalendarLink& replacement, const QString& colorHex)
{
    const auto it =
        std::find_if(calendarLinks.begin(), calendarLinks.end(), [&](const CalendarLink& l) { return l.id == id; });
    if (it == calendarLinks.end())
        return;
    // Read before the assignment, which overwrites the link that holds the old id.
    const QString oldCalendarID = it->calendarID();
    *it = replacement;
    // Removal comes before insertion, so a replacement with the same id keeps its new colour.
    calendarColorOverrides.remove(oldCalendarID);
    calendarColorOverrides.insert(replacement.calendarID(), colorHex);
    // remove() tells whether the mark was there, so a link that was off stays off under its new
    // identifier.
    if (disabledCalendarLinkIDs.remove(oldCalendarID))
        disabledCalendarLinkIDs.insert(replacement.calendarID());
}

void CalendarSettings::removeLink(const Uuid& id)
{
    const qsizetype removed = calendarLinks.removeIf([&](const CalendarLink& l) { return l.id == id; });
    if (removed == 0)
        return;
    const QString calendarID = CalendarLink::calendarID(id);
    disabledCalendarLinkIDs.remove(calendarID);
    calendarColorOverrides.remove(calendarID);
}

void CalendarSettings::setCalendarLink(const QString& calendarID, bool enabled)
{
    if (enabled)
        disabledCalendarLinkIDs.remove(calendarID);
    else
        disabledCalendarLinkIDs.insert(calendarID);
}

bool CalendarSettings::isCalendarLinkEnabled(const QString& calendarID) const
{
    return !disabledCalendarLinkIDs.contains(calendarID);
}

bool CalendarSettings::hasEnabledCalendarLinks() const
{
    return std::any_of(calendarLinks.begin(), calendarLinks.end(),
                       [&](const CalendarLink& l) { return !disabledCalendarLinkIDs.contains(l.calendarID()); });
}

} // namespace vantory
