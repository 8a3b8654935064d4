#pragma once

#include "LauncherCore/MenuBar/MenuBarJoinPill.h"
#include "Platform/StatusNotifier/StatusMenuEntry.h"
#include "SharedCore/FileLogger.h"
#include "Vantory/MenuBar/MenuBarIcon.h"

#include <QDBusConnection>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace vantory {

class StatusNotifierItem;

// The status item in the desktop's panel, fed with plain values: the calendar icon, the title, the
// Join pill, and the menu entries with their actions. It shows as our StatusNotifierItem when a
// watcher is on the bus (the label beside the icon, a tool tip and a menu), and as a classic tray
// icon when none is but a system tray runs, switching to the panel item as soon as a watcher
// appears. With neither it has no place on screen (`Host::nowhere`) until one of them comes.
//
// Panel hosts have no pill to click, so a visible "Join" pill becomes the menu's first command;
// hosts that do not draw the label show the title in the tool tip and at the top of the menu.
class StatusItem : public QObject {
    Q_OBJECT

public:
    // `none` until the first answer of the bus; `nowhere` while neither a panel host nor a tray
    // takes the item.
    enum class Host { none, panel, tray, nowhere };

    // `bus`: where to look for a panel (none: the tray icon alone). `iconFolder`: private folder for
    // the icon files some panels read.
    explicit StatusItem(std::optional<QDBusConnection> bus, QString iconFolder = defaultIconFolder(),
                        QObject* parent = nullptr);
    ~StatusItem() override;

    // $XDG_RUNTIME_DIR/Vantory/StatusIcons, else $XDG_CACHE_HOME/Vantory/StatusIcons.
    static QString defaultIconFolder();

    // Publishes the item; the tray icon comes up only when no watcher answers.
    void show();
    Host host() const { return host_; }
    // Whether a system tray runs, for the tray icon; as nobody has said otherwise, one is taken to
    // run. Follow its changes: a tray that comes takes an item that has no place.
    void setTrayAvailable(bool available);

    void setIcon(const MenuBarIcon& icon);
    // The title as the menu bar would draw it (" Standup 5m"), plain text; empty for none.
    void setTitle(const QString& title);
    void setJoinPill(const MenuBarJoinPill& pill);
    // The status menu's own entries; asked again whenever a host is about to show the menu.
    void setMenuProvider(std::function<QList<StatusMenuEntry>()> provider);
    // Rebuilds the menu now (after the provider's inputs changed).
    void refreshMenu();

    // The colour of the panel the item sits in, near a place in it when one is known (the last
    // click); nothing when it cannot be known. A template icon takes the panel's contrast from it.
    using PanelBackground = std::function<std::optional<QColor>(std::optional<QPoint> near)>;
    void setPanelBackground(PanelBackground panelBackground);
    // How a template icon is drawn now: light on a dark panel, dark on a light one, and where the
    // panel's colour is not known, dark on its own light page, which reads on both.
    MenuBarIcon::TemplateLook templateLook() const;

    // A primary or middle click on the item, with the click's screen position when the host gives
    // one. And the Join entry.
    std::function<void(std::optional<QPoint>)> onClick;
    std::function<void()> onJoinClick;

    const std::optional<MenuBarIcon>& icon() const { return icon_; }
    const QString& title() const { return title_; }
    const MenuBarJoinPill& joinPill() const { return pill_; }
    // What the panel draws beside the icon: the title without its leading blank.
    QString label() const;
    QString accessibilityText() const;
    // The whole menu: the title line and "Join" when they apply, then the provider's entries.
    QList<StatusMenuEntry> menuEntries() const;

    // The parts, for tests and for placing popups.
    StatusNotifierItem* panelItem() const { return item_; }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    // Delay before the tray icon replaces a panel item whose watcher went away (a panel restart
    // brings a new watcher within it), and from the showing until the item is found to have no place
    // at all, answered by a watcher or not (a panel starting beside the application at login comes
    // within it).
    void setTrayFallbackDelay(int msecs) { fallback_.setInterval(msecs); }

Q_SIGNALS:
    void hostChanged(vantory::StatusItem::Host host);

private:
    void setHost(Host host);
    void showTray();
    // Without a panel item: the tray icon where a tray runs, else no place (after the fallback
    // delay unless `atOnce`).
    void settleWithoutPanel(bool atOnce);
    void pushIcon();
    void pushTexts();
    void reportFirstTitle();
    QMenu* buildMenu(QMenu* menu) const;
    void popUpMenu(std::optional<QPoint> position);
    // Reads the panel's colour again and redraws a template icon whose look changed.
    void refreshTemplateLook();

    StatusNotifierItem* item_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QPointer<QMenu> popup_;
    QTimer fallback_;
    // A second look at the panel, once it has repainted after a change of the desktop's appearance.
    QTimer panelRecheck_;
    PanelBackground panelBackground_;
    std::optional<QPoint> lastActivation_;
    std::optional<MenuBarIcon::TemplateLook> pushedLook_;
    Host host_ = Host::none;
    bool shown_ = false;
    bool trayAvailable_ = true;
    bool titleReported_ = false;
    std::optional<MenuBarIcon> icon_;
    QString title_;
    MenuBarJoinPill pill_ = MenuBarJoinPill::hidden();
    std::function<QList<StatusMenuEntry>()> provider_;
    QList<StatusMenuEntry> providedEntries_;
    const FileLogger log_{LogCategory::statusItem};
};

} // namespace vantory
