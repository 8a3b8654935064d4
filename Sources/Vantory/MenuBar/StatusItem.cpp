#include "Vantory/MenuBar/StatusItem.h"

#include "Platform/StatusNotifier/StatusNotifierItem.h"
#include "Vantory/MenuBar/StatusItemTitle.h"
#include "Vantory/Shell/DesktopAppearance.h"

#include <QCursor>
#include <QMenu>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTextDocument>

namespace vantory {

namespace {

// The sizes hosts pick from for IconPixmap; the files some hosts read are 22 pixels.
constexpr int pixmapSizes[] = {16, 22, 32, 48};
constexpr int themeIconPixels = 22;

QString menuText(const QString& title)
{
    // "&" marks a mnemonic in Qt menus: doubled, it shows as itself.
    return QString(title).replace(u'&', QStringLiteral("&&"));
}

} // namespace

StatusItem::StatusItem(std::optional<QDBusConnection> bus, QString iconFolder, QObject* parent) : QObject(parent)
{
    if (bus) {
        item_ = new StatusNotifierItem(*bus, QStringLiteral("com.vantory.app"), QStringLiteral("Vantory"),
                                       std::move(iconFolder), this);
        item_->onActivate = [this](std::optional<QPoint> at) {
            if (at)
                lastActivation_ = at;
            if (onClick)
                onClick(at);
        };
        // Most label hosts open the menu on a primary click; the middle click is the sure way to the
        // primary action.
        item_->onSecondaryActivate = item_->onActivate;
        item_->onContextMenu = [this](std::optional<QPoint> at) { popUpMenu(at); };
        item_->menuExporter().setAboutToShow([this] { refreshMenu(); });
        connect(item_, &StatusNotifierItem::registrationChanged, this, [this](bool registered) {
            if (registered) {
                fallback_.stop();
                setHost(Host::panel);
            } else if (host_ == Host::panel) {
                fallback_.start();
            } else if (shown_ && host_ == Host::none && (trayAvailable_ || !fallback_.isActive())) {
                // Refused: a tray takes the item at once; without one the delay that runs since the
                // showing goes on.
                settleWithoutPanel(false);
            }
        });
    }
    fallback_.setSingleShot(true);
    fallback_.setInterval(3000);
    connect(&fallback_, &QTimer::timeout, this, [this] {
        if (!item_ || !item_->isRegistered())
            settleWithoutPanel(true);
    });
    // A change of theme usually repaints the panel too, a moment later.
    panelRecheck_.setSingleShot(true);
    panelRecheck_.setInterval(1500);
    connect(&panelRecheck_, &QTimer::timeout, this, &StatusItem::refreshTemplateLook);
    connect(&DesktopAppearance::instance(), &DesktopAppearance::changed, this, [this] {
        refreshTemplateLook();
        panelRecheck_.start();
    });
}

StatusItem::~StatusItem()
{
    delete trayMenu_;
}

QString StatusItem::defaultIconFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/Vantory/StatusIcons");
}

void StatusItem::show()
{
    if (shown_)
        return;
    shown_ = true;
    refreshMenu();
    pushIcon();
    pushTexts();
    if (!item_ || !item_->publish()) {
        settleWithoutPanel(false);
        return;
    }
    // The delay runs from now, not from the watcher's answer: a process that owns the watcher's name
    // and never answers (a panel stopped or hanging on its way out) would otherwise keep the item
    // without a place, and the list closed, until the bus gives up on the call.
    fallback_.start();
}

void StatusItem::settleWithoutPanel(bool atOnce)
{
    if (trayAvailable_) {
        fallback_.stop();
        showTray();
    } else if (atOnce) {
        setHost(Host::nowhere);
    } else {
        fallback_.start();
    }
}

void StatusItem::setTrayAvailable(bool available)
{
    if (available == trayAvailable_)
        return;
    trayAvailable_ = available;
    if (!shown_)
        return;
    if (available) {
        // The item without a place, or waiting to be found without one, goes into the tray; one in
        // the tray stays there.
        if (host_ == Host::nowhere || host_ == Host::tray || (host_ == Host::none && fallback_.isActive()))
            settleWithoutPanel(true);
    } else if (host_ == Host::tray) {
        // A tray that restarts takes its icons back within the delay.
        fallback_.start();
    }
}

void StatusItem::setHost(Host host)
{
    if (host == host_)
        return;
    host_ = host;
    if (tray_)
        tray_->setVisible(host == Host::tray);
    if (host == Host::nowhere)
        log_.notice(QStringLiteral("No panel offers a place for the status icon: there is neither a status notifier "
                                   "host nor a system tray"));
    reportFirstTitle();
    Q_EMIT hostChanged(host);
}

void StatusItem::reportFirstTitle()
{
    // Once, so that the start can be followed to the moment the panel has the next meeting's title.
    if (titleReported_ || host_ == Host::none || host_ == Host::nowhere || label().isEmpty())
        return;
    titleReported_ = true;
    log_.info(host_ == Host::panel ? QStringLiteral("The panel shows the status item with its title")
                                   : QStringLiteral("The status item shows as a tray icon, its title in the tool tip"));
}

void StatusItem::showTray()
{
    if (!tray_) {
        tray_ = new QSystemTrayIcon(this);
        trayMenu_ = new QMenu();
        connect(trayMenu_, &QMenu::aboutToShow, this, [this] {
            refreshMenu();
            buildMenu(trayMenu_);
        });
        buildMenu(trayMenu_);
        tray_->setContextMenu(trayMenu_);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick) && onClick)
                onClick(QCursor::pos());
        });
    }
    pushIcon();
    pushTexts();
    setHost(Host::tray);
}

void StatusItem::setPanelBackground(PanelBackground panelBackground)
{
    panelBackground_ = std::move(panelBackground);
    refreshTemplateLook();
}

MenuBarIcon::TemplateLook StatusItem::templateLook() const
{
    // The panel's colour decides, not the desktop's preference: panels often stay dark under a
    // light preference, and a light panel under a dark one would hide a white icon.
    const std::optional<QColor> panel = panelBackground_ ? panelBackground_(lastActivation_) : std::nullopt;
    if (!panel)
        return MenuBarIcon::TemplateLook(Qt::black, true);
    return MenuBarIcon::TemplateLook(panel->lightness() < 128 ? Qt::white : Qt::black);
}

void StatusItem::refreshTemplateLook()
{
    if (icon_ && icon_->isTemplate() && shown_ && templateLook() != pushedLook_)
        pushIcon();
}

void StatusItem::setIcon(const MenuBarIcon& icon)
{
    if (icon_ == icon) {
        // Asked again at every title refresh: the panel may have changed its colour meanwhile.
        refreshTemplateLook();
        return;
    }
    icon_ = icon;
    pushIcon();
}

void StatusItem::pushIcon()
{
    if (!icon_ || !shown_)
        return;
    std::optional<MenuBarIcon::TemplateLook> tint;
    if (icon_->isTemplate())
        tint = templateLook();
    pushedLook_ = tint;
    if (item_) {
        QList<QImage> pixmaps;
        for (int pixels : pixmapSizes)
            pixmaps.append(icon_->renderPixels(pixels, tint));
        item_->setIcon(pixmaps, icon_->renderPixels(themeIconPixels, tint));
    }
    if (tray_)
        tray_->setIcon(icon_->icon(tint));
}

void StatusItem::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    pushTexts();
    refreshMenu();
}

void StatusItem::setJoinPill(const MenuBarJoinPill& pill)
{
    if (pill == pill_)
        return;
    pill_ = pill;
    pushTexts();
    refreshMenu();
}

QString StatusItem::label() const
{
    return StatusItemTitle::withoutLeadingBlanks(title_);
}

QString StatusItem::accessibilityText() const
{
    return StatusItemTitle::accessibilityText(title_, pill_);
}

void StatusItem::pushTexts()
{
    if (!shown_)
        return;
    if (item_) {
        item_->setLabel(label(), label());
        item_->setToolTip(QStringLiteral("Vantory"), label());
    }
    // The tray's tool tip is rich text when it looks like markup: give it as converted plain text.
    if (tray_)
        tray_->setToolTip(Qt::convertFromPlainText(accessibilityText(), Qt::WhiteSpaceNormal));
    reportFirstTitle();
}

void StatusItem::setMenuProvider(std::function<QList<StatusMenuEntry>()> provider)
{
    provider_ = std::move(provider);
    refreshMenu();
}

QList<StatusMenuEntry> StatusItem::menuEntries() const
{
    QList<StatusMenuEntry> entries;
    const QString shown = label();
    if (!shown.isEmpty())
        entries.append(StatusMenuEntry::text(QStringLiteral("title"), shown));
    if (pill_.kind() == MenuBarJoinPill::Kind::join)
        entries.append(StatusMenuEntry::command(QStringLiteral("join"), QStringLiteral("Join"), [this] {
            if (onJoinClick)
                onJoinClick();
        }));
    if (!entries.isEmpty() && !providedEntries_.isEmpty())
        entries.append(StatusMenuEntry::separator(QStringLiteral("after-title")));
    entries.append(providedEntries_);
    return entries;
}

void StatusItem::refreshMenu()
{
    providedEntries_ = provider_ ? provider_() : QList<StatusMenuEntry>{};
    if (item_)
        item_->menuExporter().setEntries(menuEntries());
}

QMenu* StatusItem::buildMenu(QMenu* menu) const
{
    menu->clear();
    for (const StatusMenuEntry& entry : menuEntries()) {
        if (entry.kind == StatusMenuEntry::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(menuText(entry.title));
        action->setEnabled(entry.kind == StatusMenuEntry::Kind::command && entry.enabled);
        if (entry.action)
            connect(action, &QAction::triggered, menu, [run = entry.action] { run(); });
    }
    return menu;
}

void StatusItem::popUpMenu(std::optional<QPoint> position)
{
    // Hosts that ask us to show the menu ourselves.
    if (popup_)
        popup_->close();
    refreshMenu();
    popup_ = buildMenu(new QMenu());
    popup_->setAttribute(Qt::WA_DeleteOnClose);
    popup_->popup(position.value_or(QCursor::pos()));
}

} // namespace vantory
