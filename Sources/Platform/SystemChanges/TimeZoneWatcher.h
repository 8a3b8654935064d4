#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace vantory {

// Signals when the system's time zone changes: the time-date service's PropertiesChanged for
// "Timezone" on the system bus (accepted only from the bus name's owner), and changes of the zone
// link itself, for zones set without that service. GUI thread.
class TimeZoneWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.timedate1";
    static constexpr const char* path = "/org/freedesktop/timedate1";
    static constexpr const char* interface = "org.freedesktop.timedate1";

    // `localtime` is the zone link; its folder is watched, since the link is replaced, not written.
    explicit TimeZoneWatcher(QDBusConnection bus, QString localtime = QStringLiteral("/etc/localtime"),
                             QObject* parent = nullptr);

    bool isWatchingBus() const { return watchingBus_; }

Q_SIGNALS:
    void timeZoneChanged();

private Q_SLOTS:
    void propertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);

private:
    void folderChanged();
    // The link's target and the file's identity: what changes when another zone is set.
    QString linkState() const;

    QString localtime_;
    QString lastLinkState_;
    QFileSystemWatcher folderWatcher_;
    bool watchingBus_ = false;
};

} // namespace vantory
