#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>

namespace vantory::LocalizedDate {

// A calendar date written the way `locale` writes the fields of an ICU date skeleton, e.g.
// "yMMMd" gives "Mar 4, 2025" in en_US and "4. März 2025" in de_DE. Only the date's fields take
// part, so no zone is involved. Empty for an invalid date.
QString format(QDate date, QStringView skeleton, const QLocale& locale = QLocale());

// The abbreviated date without time ("yMMMd").
inline QString abbreviated(QDate date, const QLocale& locale = QLocale())
{
    return format(date, u"yMMMd", locale);
}

} // namespace vantory::LocalizedDate
