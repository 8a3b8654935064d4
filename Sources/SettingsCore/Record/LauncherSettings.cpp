/*
 * Flattens the settings record into the view used for calendar reading and the meeting list.
 * Values are copied, so a later change to the record does not reach a view already made.
 */
#include "SettingsCore/Record/LauncherSettings.h"

namespace vantory {

// The zone is resolved here, once: a view keeps the zone that applied when it was built, and
// following a system zone change takes a new view.
LauncherSettings::LauncherSettings(const VantorySettings& settings)
    : daysAhead(settings.general.daysAhead),
      daysBack(settings.general.daysBack),
      includeEventsWithoutLinks(settings.calendars.includeEventsWithoutLinks),
      includeMaybeEvents(settings.calendars.includeTentativeEvents),
      includeAllDayEvents(settings.calendars.includeAllDayEvents),
      allowedCalendarIDs(settings.calendars.selectedCalendarIDs),
      includeDeclinedEvents(settings.calendars.includeDeclinedEvents),
      includePendingEvents(settings.calendars.includePendingEvents),
      ignoredTitlePatterns(settings.calendars.ignoredTitlePatterns),
      dismissedMeetingIDs(settings.dismissedMeetingIDs),
      mergeDuplicateEvents(settings.calendars.mergeDuplicateEvents),
      calendarColorOverrides(settings.calendars.calendarColorOverrides),
      calendarLinks(settings.calendars.calendarLinks),
      disabledCalendarLinkIDs(settings.calendars.disabledCalendarLinkIDs),
      timeZone(settings.general.resolvedTimeZone())
{
}

const LauncherSettings& LauncherSettings::defaults()
{
    // Built on the first call and shared; its timeZone stays unset.
    static const LauncherSettings value;
    return value;
}

} // namespace vantory
