/*
 * Collects the system's time-zone names and writes the texts that show a zone with its GMT offset.
 * The list is built and sorted on the first call of identifiers() and then shared. makeLabel() and
 * footer() first look the name up in the zone database, fall back to text without an offset when
 * that fails, and otherwise use gmtOffset() for the given instant.
 */
#include "SettingsCore/Preferences/TimeZoneLabels.h"

#include "SharedCore/TimeZoneName.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace vantory::TimeZoneLabels {

namespace {

QStringList buildIdentifiers()
{
    const QString canonicalFolder = QFileInfo(TimeZoneName::systemZoneInfoFolder.toString()).canonicalFilePath();
    QStringList names;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        const QString name = QString::fromLatin1(id);
        if (TimeZoneName::hasNameSyntax(name)
            && TimeZoneName::isZoneInfoFile(name, TimeZoneName::systemZoneInfoFolder, canonicalFolder))
            names.append(name);
    }
    // ASCII names: UTF-16 order is code-point order.
    std::sort(names.begin(), names.end());
    // std::unique drops only equal neighbours, so it depends on the sort before it.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool isCityRegion(QStringView region)
{
    static const QSet<QString> regions{
        QStringLiteral("Africa"), QStringLiteral("America"),  QStringLiteral("Antarctica"), QStringLiteral("Arctic"),
        QStringLiteral("Asia"),   QStringLiteral("Atlantic"), QStringLiteral("Australia"),  QStringLiteral("Europe"),
        QStringLiteral("Indian"), QStringLiteral("Pacific"),
    };
    return regions.contains(region.toString());
}

} // namespace

const QStringList& identifiers()
{
    // Built on the first call; zones added to the system later do not appear until the process
    // restarts.
    static const QStringList names = buildIdentifiers();
    return names;
}

QString gmtOffset(const QTimeZone& zone, Instant at)
{
    const int seconds = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(at.msecsSinceEpoch(), QTimeZone::utc()));
    // The sign is split off first because / and % of a negative number give negative parts: -12600
    // becomes 12600, then 3 hours and 30 minutes, and reads "GMT-3:30".
    const int magnitude = seconds < 0 ? -seconds : seconds;
    return QStringLiteral("GMT") + QChar(seconds < 0 ? u'-' : u'+') + QString::number(magnitude / 3600) + u':'
           + QStringLiteral("%1").arg((magnitude % 3600) / 60, 2, 10, QChar(u'0'));
}

QString makeLabel(QStringView identifier, Instant at)
{
    const std::optional<QTimeZone> zone = TimeZoneName::databaseZone(identifier);
    if (!zone)
        return identifier.toString();
    return identifier.toString() + QStringLiteral(" (") + gmtOffset(*zone, at) + u')';
}

QString footer(QStringView identifier, Instant at)
{
    const std::optional<QTimeZone> zone = TimeZoneName::databaseZone(identifier);
    if (!zone)
        return QStringLiteral("Times shown in ") + identifier.toString();
    QString name = identifier.toString();
    const QList<QStringView> pieces = identifier.split(u'/', Qt::SkipEmptyParts);
    // "America/Argentina/Buenos_Aires" becomes "Buenos Aires", while "Etc/GMT+5" stays whole
    // because "Etc" is not a listed region.
    if (pieces.size() >= 2 && isCityRegion(pieces.first()))
        name = pieces.last().toString().replace(u'_', u' ');
    return QStringLiteral("Times shown in ") + name + QStringLiteral(" (") + gmtOffset(*zone, at) + u')';
}

} // namespace vantory::TimeZoneLabels
