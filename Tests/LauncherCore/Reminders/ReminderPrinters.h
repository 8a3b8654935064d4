#pragma once

#include "LauncherCore/Reminders/MeetingReminderState.h"

#include <QJsonDocument>

#include <ostream>

namespace vantory {

// Failure output shows a reminder state in its stored form.
inline void PrintTo(const MeetingReminderState& state, std::ostream* os)
{
    *os << QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace vantory
