#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSProperty.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vantory {

class ICSLineCache;

// One logical iCalendar line split into views of its UTF-8 bytes. Nothing is decoded until the
// reader keeps the line (`toProperty`), so BEGIN/END lines and lines the reader drops cost no
// text conversion.
class ICSContentLine {
public:
    // Nothing for a line without an unquoted ":" or with an empty name.
    static std::optional<ICSContentLine> split(QByteArrayView line);

    // Trimmed, as written.
    QByteArrayView name() const { return name_; }
    // A BEGIN or END line, by its upper-cased name, or any other.
    enum class Kind { property, begin, end };
    Kind kind() const { return kindOf(name_); }
    // The same for a trimmed name.
    static Kind kindOf(QByteArrayView name);
    // The value trimmed of horizontal white space and upper-cased, as BEGIN and END read it;
    // shared through the cache's names when there is one.
    QString upperCasedTrimmedValue(ICSLineCache* cache = nullptr) const;
    // With a cache, names, parameter lists and short values that repeat are shared.
    ICSProperty toProperty(ICSLineCache* cache = nullptr) const;
    // The same with the upper-cased name already known; the value is shared through the cache
    // only when `shareValue`.
    ICSProperty toProperty(QString upperName, ICSLineCache& cache, bool shareValue) const;

    // Horizontal white space here is the Unicode space separators and the tab.
    static QByteArrayView trimmedHorizontalSpace(QByteArrayView text);
    static QString upperCased(QByteArrayView utf8);

private:
    static QMap<QString, QString> parseParameters(QByteArrayView parameters, ICSLineCache* cache);
    // The parameters, parsed once per distinct text through the cache.
    QMap<QString, QString> cachedParameters(ICSLineCache& cache) const;

    ICSContentLine(QByteArrayView name, QByteArrayView parameters, QByteArrayView value)
        : name_(name),
          parameters_(parameters),
          value_(value)
    {
    }

    QByteArrayView name_; // trimmed
    QByteArrayView parameters_; // after the ";" that ends the name; empty without one
    QByteArrayView value_;
};

} // namespace vantory
