#pragma once

#include "LauncherCore/Calendars/CalendarDescriptor.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace vantory {

// An account or source with its calendars in display order; its title is its identity.
struct CalendarSourceDescriptor {
    QString title;
    QList<CalendarDescriptor> calendars;

    const QString& id() const { return title; }

    // Groups calendars by source title: sources in code-point order (case-sensitive), calendars
    // within a source by a case-insensitive comparison of their titles in `locale`; calendars
    // with equal titles keep their given order.
    static QList<CalendarSourceDescriptor> grouped(const QList<CalendarDescriptor>& calendars,
                                                   const QLocale& locale = QLocale());

    friend bool operator==(const CalendarSourceDescriptor&, const CalendarSourceDescriptor&) = default;
};

} // namespace vantory
