#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The calendar a meeting identifier belongs to, read back from the identifier itself, so that what
// is remembered about a meeting that no longer shows can still be told apart by its calendar.
namespace vantory::MeetingCalendarID {

// A calendar-link meeting's identifier starts with its calendar's identifier ("ics:" and the link's
// UUID) and ":"; a system-calendar meeting's with its calendar's identifier and "/". Reads only the
// front, so any text that starts like a meeting identifier (a notification identifier after its
// prefix) gives its calendar too. Nothing when the text starts like neither.
std::optional<QString> of(QStringView meetingID);

} // namespace vantory::MeetingCalendarID
