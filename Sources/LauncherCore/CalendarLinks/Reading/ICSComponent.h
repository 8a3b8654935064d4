#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSProperty.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vantory {

// One BEGIN/END component of an iCalendar text, with its properties in file order and its
// children in the order they were closed.
struct ICSComponent {
    // The BEGIN value, trimmed and upper-cased ("VCALENDAR", "VEVENT").
    QString name;
    QList<ICSProperty> properties;
    QList<ICSComponent> children;

    // Lookups by property name: the name asked for is upper-cased, then compared exactly. Neither
    // looks into children. `first` gives nothing when no property has the name.
    const ICSProperty* first(QStringView propertyName) const;
    QList<ICSProperty> all(QStringView propertyName) const;

    // Read on the root: the calendar's name (X-WR-CALNAME) and its colour (X-APPLE-CALENDAR-COLOR)
    // as "#" and six upper-case ASCII hexadecimal digits.
    std::optional<QString> calendarName() const;
    std::optional<QString> calendarColorHex() const;

    friend bool operator==(const ICSComponent&, const ICSComponent&) = default;
};

} // namespace vantory
