#pragma once

#include "LauncherCore/CalendarDescriptor.h"

#include <QList>
#include <QString>

namespace vantory {

// An account or source with its calendars in display order; its title is its identity.
struct CalendarSourceDescriptor {
    QString title;
    QList<CalendarDescriptor> calendars;

    const QString& id() const { return title; }

    friend bool operator==(const CalendarSourceDescriptor&, const CalendarSourceDescriptor&) = default;
};

} // namespace vantory
