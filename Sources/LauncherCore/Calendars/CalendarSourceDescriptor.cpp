/*
 * Groups a flat calendar list into sources in one pass, then sorts the sources and, within each,
 * the calendars.
 */
#include "LauncherCore/Calendars/CalendarSourceDescriptor.h"

#include "SharedCore/CodePointOrder.h"

#include <QCollator>

#include <algorithm>

namespace vantory {

QList<CalendarSourceDescriptor> CalendarSourceDescriptor::grouped(const QList<CalendarDescriptor>& calendars,
                                                                  const QLocale& locale)
{
    QList<CalendarSourceDescriptor> sources;
    for (const CalendarDescriptor& calendar : calendars) {
        auto source = std::find_if(sources.begin(), sources.end(),
                                   [&](const CalendarSourceDescriptor& s) { return s.title == calendar.sourceTitle; });
        // Appending keeps a source's calendars in their given order, which the stable sort below
        // then preserves for equal titles.
        if (source == sources.end())
            sources.append({calendar.sourceTitle, {calendar}});
        else
            source->calendars.append(calendar);
    }
    // Grouping has left each title once, so there are no ties and the sort need not be stable.
    std::sort(sources.begin(), sources.end(), [](const CalendarSourceDescriptor& a, const CalendarSourceDescriptor& b) {
        return CodePointOrder::less(a.title, b.title);
    });

    QCollator collator(locale);
    // The locale's collation applies to calendar titles only; source titles are ordered
    // independently of it.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (CalendarSourceDescriptor& source : sources) {
        std::stable_sort(source.calendars.begin(), source.calendars.end(),
                         [&](const CalendarDescriptor& a, const CalendarDescriptor& b) {
                             return collator.compare(a.title, b.title) < 0;
                         });
    }
    return sources;
}

} // namespace vantory
