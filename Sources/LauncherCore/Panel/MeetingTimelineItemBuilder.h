#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Panel/TimelineEntry.h"
#include "LauncherCore/Panel/TimelineItem.h"
#include "LauncherCore/Panel/TimelineTitleOrder.h"
#include "SettingsCore/Record/MeetingListOrder.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

// Day grouping, order and markers of the timeline.
namespace vantory::MeetingTimelineItemBuilder {

// The later-first order: the later start first; then the later end; then the title in
// TimelineTitleOrder; then the smaller id in code-point order. Equal in all four: neither first.
bool isOrderedLaterFirst(const Meeting& a, const Meeting& b, const TimelineTitleOrder& titles);
bool isOrderedLaterFirst(const Meeting& a, const Meeting& b);

// The earliest-first order inside a day: the earlier start first; equal starts as later-first
// (so the longer meeting leads).
bool isOrderedEarliestFirst(const Meeting& a, const Meeting& b, const TimelineTitleOrder& titles);

// The timeline of `entries`: per day a header, then the day's meetings in `order`, with the snap
// anchor next to the anchored meeting (before it earliest-first, after it upcoming-first) and, on
// the day of `now`, the now marker between the meetings that have started and those to come.
//
// Days are those of `displayZone`; an all-day meeting stays on the calendar date it has in
// `allDayZone` (the system zone its dates were written in), whatever the display zone.
// `sectionTitle` gives the title of a day from the day's start. No entries give no items.
QList<TimelineItem> items(const QList<TimelineEntry>& entries, MeetingListOrder order,
                          const std::optional<QString>& anchorOccurrenceID, const QTimeZone& displayZone, Instant now,
                          const std::function<QString(Instant dayStart)>& sectionTitle, const QTimeZone& allDayZone);

} // namespace vantory::MeetingTimelineItemBuilder
