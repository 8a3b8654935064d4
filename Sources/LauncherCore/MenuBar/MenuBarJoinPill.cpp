/*
 * Decides what the join button beside the menu-bar title offers, from the current selection, a
 * setting and the reminder book. The public constructor delegates to pillFor, which picks one of
 * the three factories, and label and meetingID then read the stored kind.
 */
#include "LauncherCore/MenuBar/MenuBarJoinPill.h"

namespace vantory {

namespace {

MenuBarJoinPill pillFor(const std::optional<MenuBarSelection>& selection, bool isEnabled,
                        const MeetingReminderBook& reminders)
{
    // The test for a missing selection must precede the access to its isJoinable.
    if (!isEnabled || !selection || !selection->isJoinable)
        return MenuBarJoinPill::hidden();
    const QString& id = selection->meeting.id();
    return reminders.isJoined(id) ? MenuBarJoinPill::joined(id) : MenuBarJoinPill::join(id);
}

} // namespace

MenuBarJoinPill::MenuBarJoinPill(const std::optional<MenuBarSelection>& selection, bool isEnabled,
                                 const MeetingReminderBook& reminders)
    : MenuBarJoinPill(pillFor(selection, isEnabled, reminders))
{
}

std::optional<QString> MenuBarJoinPill::meetingID() const
{
    // A hidden pill stores an empty id, which is turned into nothing here.
    return kind_ == Kind::hidden ? std::nullopt : std::optional(meetingID_);
}

QString MenuBarJoinPill::label() const
{
    switch (kind_) {
    case Kind::join:
        return QStringLiteral("Join");
    case Kind::joined:
        return QStringLiteral("Joined");
    case Kind::hidden:
        return {};
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace vantory
