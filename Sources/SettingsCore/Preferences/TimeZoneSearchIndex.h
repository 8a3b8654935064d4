#pragma once

#include "SharedCore/Instant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace vantory {

// The labels of the time-zone list and their lower-cased search texts, with the offsets of one
// instant. Made afresh each time the list is shown, so offsets follow daylight-saving changes in
// a process that runs for months; the identifiers themselves come from the cached list.
class TimeZoneSearchIndex {
public:
    TimeZoneSearchIndex(const QStringList& identifiers, Instant at);

    const QStringList& identifiers() const { return identifiers_; }
    // The label made for the instant; for an identifier not in the list (a stored one) made now.
    QString label(const QString& identifier) const;
    // The identifiers whose lower-cased identifier or label contains the query, trimmed of white
    // space and line breaks and lower-cased, in list order; all of them for an empty query.
    QStringList filteredIdentifiers(QStringView query) const;

private:
    struct Entry {
        QString identifier;
        QString normalizedIdentifier;
        QString normalizedLabel;
    };

    QStringList identifiers_;
    Instant at_;
    QHash<QString, QString> labels_;
    QList<Entry> entries_;
};

} // namespace vantory
