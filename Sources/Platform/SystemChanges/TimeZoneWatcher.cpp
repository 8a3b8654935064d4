/*
 * Reports zone changes along two independent paths: property notices on the bus, and a folder
 * watch that compares a text snapshot of the zone link with the last one. The bus path leaves the
 * snapshot alone, so one change seen on both paths can be signalled twice.
 */
#include "Platform/SystemChanges/TimeZoneWatcher.h"

#include <QDateTime>
#include <QFileInfo>

namespace vantory {

TimeZoneWatcher::TimeZoneWatcher(QDBusConnection bus, QString localtime, QObject* parent)
    : QObject(parent),
      localtime_(std::move(localtime))
{
    // Naming the service makes the bus library deliver only what its current owner sends.
    watchingBus_ =
        bus.isConnected()
        && bus.connect(QLatin1String(service), QLatin1String(path), QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("PropertiesChanged"), this,
                       SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // The snapshot is needed before the first folder notice, which is compared with it.
    lastLinkState_ = linkState();
    const QString folder = QFileInfo(localtime_).absolutePath();
    if (QFileInfo(folder).isDir())
        folderWatcher_.addPath(folder);
    connect(&folderWatcher_, &QFileSystemWatcher::directoryChanged, this, &TimeZoneWatcher::folderChanged);
}

void TimeZoneWatcher::propertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                        const QStringList& invalidated)
{
    if (interfaceName != QLatin1String(interface))
        return;
    // The notice may carry the new value or merely name the property as invalidated; either
    // counts.
    if (changed.contains(QStringLiteral("Timezone")) || invalidated.contains(QStringLiteral("Timezone")))
        Q_EMIT timeZoneChanged();
}

void TimeZoneWatcher::folderChanged()
{
    // The folder holds other files too: only a change of the zone link counts.
    const QString state = linkState();
    if (state == lastLinkState_)
        return;
    lastLinkState_ = state;
    Q_EMIT timeZoneChanged();
}

QString TimeZoneWatcher::linkState() const
{
    const QFileInfo info(localtime_);
    // exists() follows the link and is false for a dangling one, so isSymLink() is asked too. Only
    // a path with nothing there gives the empty state.
    if (!info.exists() && !info.isSymLink())
        return {};
    // Time and size are those of the file the link leads to. A plain file in place of a link has
    // an empty target, so these two alone reveal its change.
    return info.symLinkTarget() + QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch())
           + QLatin1Char('\n') + QString::number(info.size());
}

} // namespace vantory
