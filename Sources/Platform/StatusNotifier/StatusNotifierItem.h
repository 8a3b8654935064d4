#pragma once

#include "Platform/StatusNotifier/DBusMenuExporter.h"
#include "Platform/StatusNotifier/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <optional>

class QDBusServiceWatcher;

namespace vantory {

// Our item in the desktop's panel (org.kde.StatusNotifierItem with a dbusmenu, and the Ayatana
// label for hosts that draw one). It registers with whichever process owns the watcher name, again
// each time that owner changes, and never waits for an answer: hosts call back into the item while
// they handle the registration.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QList<vantory::StatusNotifierPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(QList<vantory::StatusNotifierPixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(QList<vantory::StatusNotifierPixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(vantory::StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";

    // `iconFolder` receives the loose icon files that hosts reading only IconName +
    // IconThemePath load (one fresh name per icon change); it must be private to the user.
    StatusNotifierItem(QDBusConnection bus, QString id, QString title, QString iconFolder, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Takes the item's bus name and objects and starts looking for a watcher. False when the bus is
    // not connected or the name or objects cannot be had.
    bool publish();
    const QString& serviceName() const { return serviceName_; }
    // A watcher accepted the item (and no owner change happened since).
    bool isRegistered() const { return registered_; }

    // The icon as pictures of several sizes, and the 22-pixel picture for hosts that read files.
    void setIcon(const QList<QImage>& pixmaps, const QImage& themeImage);
    // Plain texts: the label hosts draw beside the icon; the tool tip.
    void setLabel(const QString& label, const QString& guide);
    void setToolTip(const QString& title, const QString& description);

    DBusMenuExporter& menuExporter() { return *menu_; }

    // Clicks reported by hosts, in root-window coordinates where the host gives them (nothing:
    // the host gave none). They run after the host's call has been answered.
    using ClickHandler = std::function<void(std::optional<QPoint>)>;
    ClickHandler onActivate;
    ClickHandler onSecondaryActivate;
    ClickHandler onContextMenu;

    // Markup-escaped: tool tip descriptions may be read as markup.
    static QString escapeMarkup(const QString& text);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return id_; }
    QString title() const { return title_; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return iconName_; }
    QList<StatusNotifierPixmap> iconPixmap() const { return pixmaps_; }
    QString iconThemePath() const { return iconName_.isEmpty() ? QString() : iconFolder_; }
    QString emptyText() const { return {}; }
    QList<StatusNotifierPixmap> noPixmaps() const { return {}; }
    StatusNotifierToolTip toolTip() const { return toolTip_; }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QString::fromLatin1(menuPath)); }
    QString label() const { return label_; }
    QString labelGuide() const { return labelGuide_; }
    uint orderingIndex() const { return 0; }

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);
    void XAyatanaSecondaryActivate(uint timestamp);
    void ProvideXdgActivationToken(const QString& token);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void NewIconThemePath(const QString& path);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

    // Registered with a watcher, or no longer.
    void registrationChanged(bool registered);

private:
    void registerWithWatcher();
    void setRegistered(bool registered);
    QString writeIconFile(const QImage& image);
    void later(const ClickHandler& handler, std::optional<QPoint> position);

    QDBusConnection bus_;
    QString id_;
    QString title_;
    QString iconFolder_;
    QString serviceName_;
    DBusMenuExporter* menu_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QList<StatusNotifierPixmap> pixmaps_;
    QString iconName_;
    QStringList iconFiles_;
    quint64 iconSerial_ = 0;
    StatusNotifierToolTip toolTip_;
    QString label_;
    QString labelGuide_;
    bool published_ = false;
    bool registered_ = false;
    // Answers to a registration sent before the watcher's owner changed are stale.
    quint64 registrationGeneration_ = 0;
};

} // namespace vantory
