#pragma once

#include <QString>

#include <optional>

namespace vantory {

// Which meeting the detail panel shows, if any.
class MeetingDetailPresentation {
public:
    MeetingDetailPresentation() = default;
    static MeetingDetailPresentation hidden() { return {}; }
    static MeetingDetailPresentation showing(QString meetingID);

    bool isShowing() const { return meetingID_.has_value(); }
    const std::optional<QString>& meetingID() const { return meetingID_; }

    // Hiding this meeting must close the panel: it is the one shown.
    bool closesOnDismissal(const QString& meetingID) const;

    friend bool operator==(const MeetingDetailPresentation&, const MeetingDetailPresentation&) = default;

private:
    std::optional<QString> meetingID_;
};

} // namespace vantory
