#pragma once

#include "SettingsCore/Record/CalendarLink.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vantory {

struct CalendarSettings {
    // Calendars of the system store that are read; the empty set means every calendar.
    QSet<QString> selectedCalendarIDs;
    bool includeTentativeEvents = true;
    bool includeEventsWithoutLinks = false;
    bool includeAllDayEvents = false;
    bool includeDeclinedEvents = false;
    bool includePendingEvents = true;
    QStringList ignoredTitlePatterns;
    QList<CalendarLink> calendarLinks;
    bool mergeDuplicateEvents = true;
    // Colour per calendar identifier ("#RRGGBB"); links keep theirs under their calendar identifier.
    QMap<QString, QString> calendarColorOverrides;
    QSet<QString> disabledCalendarLinkIDs;

    // Selection of system calendars. `allCalendarIDs` is every calendar the caller shows; a
    // selection equal to it is stored as the empty set ("every calendar").
    bool isCalendarEnabled(const QString& calendarID, const QSet<QString>& allCalendarIDs) const;
    void setCalendar(const QString& calendarID, bool enabled, const QSet<QString>& allCalendarIDs);

    // Calendar links with their colour and on/off mark, kept in step.
    void addLink(const CalendarLink& link, const QString& colorHex);
    void replaceLink(const Uuid& id, const CalendarLink& replacement, const QString& colorHex);
    void removeLink(const Uuid& id);
    void setCalendarLink(const QString& calendarID, bool enabled);
    bool isCalendarLinkEnabled(const QString& calendarID) const;
    bool hasEnabledCalendarLinks() const;

    friend bool operator==(const CalendarSettings&, const CalendarSettings&) = default;
};

} // namespace vantory
