#pragma once

#include <QString>

namespace vantory {

// A saved meeting room outside the calendars.
struct MeetingBookmark {
    QString id;
    QString name;
    QString url;

    friend bool operator==(const MeetingBookmark&, const MeetingBookmark&) = default;
};

} // namespace vantory
