#pragma once

#include "LauncherCore/Meetings/Meeting.h"

namespace vantory {

// What a reminder card shows. One kind so far: a calendar meeting.
class NotificationPanelKind {
public:
    static NotificationPanelKind calendar(Meeting meeting) { return NotificationPanelKind(std::move(meeting)); }

    const Meeting& meeting() const { return meeting_; }

    friend bool operator==(const NotificationPanelKind&, const NotificationPanelKind&) = default;

private:
    explicit NotificationPanelKind(Meeting meeting) : meeting_(std::move(meeting)) { }
    Meeting meeting_;
};

} // namespace vantory
