/*
 * Keeps one status item on D-Bus: its icon, label, tool tip and menu object, and the clicks that
 * hosts send back. Setters may run before or after `publish`; they store state for hosts to read,
 * and signal changes only once the item is published. `publish` exports the objects, takes the bus
 * name and sends a first registration, which is repeated for each new owner of the watcher name.
 * Answers arrive asynchronously and are matched to the current owner by a generation number.
 * Incoming clicks are put off to the event loop before the owner's handlers run.
 */
#include "Platform/StatusNotifier/StatusNotifierItem.h"

#include "SharedCore/AtomicFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <atomic>

namespace vantory {

namespace {
// Shared by the items of this process. With the process id it keeps their bus names apart: in
// process 812 the first item ends in -812-1, the second in -812-2.
std::atomic<int> instanceCounter{0};
} // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QString id, QString title, QString iconFolder,
                                       QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      id_(std::move(id)),
      title_(std::move(title)),
      iconFolder_(std::move(iconFolder)),
      menu_(new DBusMenuExporter(this))
{
    // Has to happen before `publish` exports the objects, since QtDBus can only marshal custom
    // types it has been told about.
    registerStatusNotifierTypes();
    serviceName_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(++instanceCounter);
}

// `menu_` is a child object and is still alive here, as QObject deletes children after this body;
// both paths are therefore withdrawn while their objects exist.
StatusNotifierItem::~StatusNotifierItem()
{
    if (published_) {
        bus_.unregisterObject(QString::fromLatin1(menuPath));
        bus_.unregisterObject(QString::fromLatin1(itemPath));
        bus_.unregisterService(serviceName_);
    }
    for (const QString& file : std::as_const(iconFiles_))
        QFile::remove(file);
}

bool StatusNotifierItem::publish()
{
    // A repeated call succeeds without registering anything twice. After a failure nothing stays
    // registered, so the caller may try again.
    if (published_)
        return true;
    if (!bus_.isConnected())
        return false;
    const auto exportAll =
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    if (!bus_.registerObject(QString::fromLatin1(itemPath), this, exportAll))
        return false;
    if (!bus_.registerObject(QString::fromLatin1(menuPath), menu_, exportAll)) {
        bus_.unregisterObject(QString::fromLatin1(itemPath));
        return false;
    }
    // The name is taken after both objects are exported, so a peer that sees the name finds them
    // in place. Failure undoes the earlier steps.
    if (!bus_.registerService(serviceName_)) {
        bus_.unregisterObject(QString::fromLatin1(menuPath));
        bus_.unregisterObject(QString::fromLatin1(itemPath));
        return false;
    }
    published_ = true;

    // The watcher can change hands (a panel restarts): register again with every new owner.
    watcher_ = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // Raised before anything else, so that an answer from the previous owner no longer
                // counts. An empty new owner means the watcher has gone: the item stays
                // unregistered until another appears.
                ++registrationGeneration_;
                setRegistered(false);
                if (!newOwner.isEmpty())
                    registerWithWatcher();
            });
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QStringLiteral("/StatusNotifierWatcher"),
        QString::fromLatin1(watcherService), QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    // Copied into the callback. A call sent at generation 0 and answered after an owner change
    // finds 1 in the member and is dropped.
    const quint64 generation = registrationGeneration_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        if (generation != registrationGeneration_)
            return;
        // No watcher (or one that refused): the owner-change watch will try again when one comes.
        // Either way the answer is reported, so the first one tells whether a host is there.
        const bool accepted = !answer->isError();
        // `setRegistered` is silent when nothing changes, so a refusal while already unregistered
        // is signalled separately; a repeated acceptance is not.
        if (accepted != registered_)
            setRegistered(accepted);
        else if (!accepted)
            Q_EMIT registrationChanged(false);
    });
}

void StatusNotifierItem::setRegistered(bool registered)
{
    if (registered == registered_)
        return;
    registered_ = registered;
    Q_EMIT registrationChanged(registered);
}

QString StatusNotifierItem::escapeMarkup(const QString& text)
{
    return text.toHtmlEscaped();
}

QString StatusNotifierItem::writeIconFile(const QImage& image)
{
    // An empty name makes `iconThemePath` empty too, which leaves hosts with the pixmaps alone.
    if (iconFolder_.isEmpty() || image.isNull() || !QDir().mkpath(iconFolder_))
        return {};
    QFile::setPermissions(iconFolder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A fresh name per picture: hosts cache icons by name.
    const QString name =
        QStringLiteral("vantory-status-%1-%2").arg(QCoreApplication::applicationPid()).arg(++iconSerial_);
    const QString path = iconFolder_ + u'/' + name + QStringLiteral(".png");
    // Encoding into memory first means a picture that fails to encode never touches the disk. A
    // truthy result from the write counts as failure.
    QByteArray png;
    QBuffer buffer(&png);
    // A file that is not whole is never named: hosts then draw the pixmaps.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || AtomicFile::write(path, png, 0600))
        return {};
    // Remembered for removal, here or in the destructor. With files 1 and 2 listed, adding 3
    // deletes 1.
    iconFiles_.append(path);
    // Keep the one a host may still be loading; drop older ones.
    while (iconFiles_.size() > 2)
        QFile::remove(iconFiles_.takeFirst());
    return name;
}

void StatusNotifierItem::setIcon(const QList<QImage>& pixmaps, const QImage& themeImage)
{
    pixmaps_.clear();
    for (const QImage& image : pixmaps)
        pixmaps_.append(StatusNotifierPixmap::fromImage(image));
    // Must be read before `iconName_` is replaced, because the path depends on whether that name
    // is empty.
    const QString previousFolder = iconThemePath();
    iconName_ = writeIconFile(themeImage);
    if (published_) {
        // The folder is announced before the icon, so a host reloading on NewIcon already knows
        // where to look. It changes only when the name turns from empty to set or back.
        if (iconThemePath() != previousFolder)
            Q_EMIT NewIconThemePath(iconThemePath());
        Q_EMIT NewIcon();
    }
}

void StatusNotifierItem::setLabel(const QString& label, const QString& guide)
{
    if (label == label_ && guide == labelGuide_)
        return;
    label_ = label;
    labelGuide_ = guide;
    // The Ayatana host takes the label from this signal's arguments and never re-reads it.
    if (published_)
        Q_EMIT XAyatanaNewLabel(label_, labelGuide_);
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& description)
{
    // Escaped before comparing, because `toolTip_` holds the escaped texts; the icon fields stay
    // empty.
    const StatusNotifierToolTip next{{}, {}, escapeMarkup(title), escapeMarkup(description)};
    if (next == toolTip_)
        return;
    toolTip_ = next;
    if (published_)
        Q_EMIT NewToolTip();
}

// The zero timer fires once control is back in the event loop. The handler is captured by copy, so
// reassigning the member meanwhile does not affect a pending click, and using this item as context
// cancels the call if the item is destroyed first.
void StatusNotifierItem::later(const ClickHandler& handler, std::optional<QPoint> position)
{
    if (handler)
        QTimer::singleShot(0, this, [handler, position] { handler(position); });
}

void StatusNotifierItem::Activate(int x, int y)
{
    later(onActivate, QPoint(x, y));
}

void StatusNotifierItem::SecondaryActivate(int x, int y)
{
    later(onSecondaryActivate, QPoint(x, y));
}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    later(onContextMenu, QPoint(x, y));
}

// Does nothing, but being an exported slot it still gives a host's call a normal reply.
void StatusNotifierItem::Scroll(int, const QString&)
{
}

void StatusNotifierItem::XAyatanaSecondaryActivate(uint)
{
    // This call carries a timestamp and no coordinates, hence no position for the handler.
    later(onSecondaryActivate, std::nullopt);
}

void StatusNotifierItem::ProvideXdgActivationToken(const QString&)
{
}

} // namespace vantory
