#pragma once

#include "LauncherCore/MenuBar/MenuBarSelection.h"
#include "LauncherCore/Reminders/MeetingReminderBook.h"

#include <QString>

#include <optional>

namespace vantory {

// The small button beside the menu-bar title: offers to join the shown meeting, says it was
// joined, or is not there.
class MenuBarJoinPill {
public:
    enum class Kind { join, joined, hidden };

    static MenuBarJoinPill join(QString meetingID) { return {Kind::join, std::move(meetingID)}; }
    static MenuBarJoinPill joined(QString meetingID) { return {Kind::joined, std::move(meetingID)}; }
    static MenuBarJoinPill hidden() { return {Kind::hidden, {}}; }

    // Hidden unless enabled and the selection is joinable; then "Joined" once the reminder book
    // says the meeting was joined, else "Join".
    MenuBarJoinPill(const std::optional<MenuBarSelection>& selection, bool isEnabled,
                    const MeetingReminderBook& reminders);

    Kind kind() const { return kind_; }
    bool isVisible() const { return kind_ != Kind::hidden; }
    // The meeting of join and joined; nothing for hidden.
    std::optional<QString> meetingID() const;
    // "Join", "Joined", or empty for hidden.
    QString label() const;

    friend bool operator==(const MenuBarJoinPill&, const MenuBarJoinPill&) = default;

private:
    MenuBarJoinPill(Kind kind, QString meetingID) : kind_(kind), meetingID_(std::move(meetingID)) { }

    Kind kind_;
    QString meetingID_;
};

} // namespace vantory
