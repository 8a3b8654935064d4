/*
 * Makes the timeline's elements, each factory filling only the fields its kind uses; the anchor
 * and the marker take fixed ids.
 */
#include "LauncherCore/Panel/TimelineItem.h"

namespace vantory {

TimelineItem TimelineItem::header(QString title, QString id)
{
    TimelineItem item(Kind::header, std::move(id));
    item.title_ = std::move(title);
    return item;
}

TimelineItem TimelineItem::meeting(TimelineEntry entry)
{
    // Copies the id before the entry is moved from below; the reverse order would read a
    // moved-from string.
    TimelineItem item(Kind::meeting, entry.id());
    item.entry_ = std::move(entry);
    return item;
}

TimelineItem TimelineItem::snapAnchor()
{
    return TimelineItem(Kind::snapAnchor, snapAnchorID);
}

TimelineItem TimelineItem::nowMarker()
{
    return TimelineItem(Kind::nowMarker, nowMarkerID);
}

} // namespace vantory
