#pragma once

#include <QMap>
#include <QString>

namespace vantory {

// One content line of an iCalendar text.
struct ICSProperty {
    // Trimmed of horizontal white space and upper-cased ("DTSTART", "X-WR-CALNAME").
    QString name;
    // Keys trimmed and upper-cased; values with their enclosing quotes removed and the RFC 6868
    // caret escapes decoded. One value per key (the last one written).
    QMap<QString, QString> parameters;
    // Everything after the colon that ends the name and parameters, as written: not trimmed and
    // not unescaped.
    QString value;

    // The value with the RFC 5545 text escapes decoded: "\n" or "\N" is a line feed, a backslash
    // before any other character stands for that character, and a trailing backslash stays.
    QString textValue() const;

    friend bool operator==(const ICSProperty&, const ICSProperty&) = default;
};

} // namespace vantory
