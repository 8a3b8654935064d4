#include "Vantory/MenuBar/PanelStatusItem.h"

#include "Vantory/MenuBar/StatusItemTitle.h"
#include "Vantory/MenuBar/StatusMenu.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

namespace vantory {

namespace {

// No panel host draws a Join pill beside the title: "Join" is the status menu's first entry. So the
// title keeps its " now", the only thing in the panel that says the meeting has started.
constexpr bool hostDrawsJoinPill = false;

} // namespace

PanelStatusItem::PanelStatusItem(SettingsProvider settings, std::optional<QDBusConnection> bus)
    : settings_(std::move(settings)),
      item_(std::move(bus))
{
}

void PanelStatusItem::install(const StatusItemActions& actions)
{
    // Popups are placed at the click: hosts tell no more of where the item is.
    item_.onClick = [this, toggle = actions.togglePopover](std::optional<QPoint> at) {
        if (at)
            lastClick_ = at;
        if (toggle)
            toggle();
    };
    item_.onJoinClick = [join = actions.joinShownMeeting] {
        if (join)
            join();
    };
    const StatusMenuActions menu{
        .openMeetingList = actions.openMeetingList,
        .refresh = actions.refresh,
        .showSettings = actions.showSettings,
        .showAbout = actions.showAbout,
        .checkForUpdates = actions.checkForUpdates,
        .quit = actions.quit,
    };
    item_.setMenuProvider([menu] { return statusMenuEntries(menu); });
    QObject::connect(&item_, &StatusItem::hostChanged, &item_,
                     [noPlace = actions.foundNoPlace, place = actions.foundPlace](StatusItem::Host host) {
                         if (host == StatusItem::Host::nowhere) {
                             if (noPlace)
                                 noPlace();
                         } else if (host != StatusItem::Host::none && place) {
                             place();
                         }
                     });
    item_.show();
}

bool PanelStatusItem::hasPlace() const
{
    return item_.host() != StatusItem::Host::nowhere;
}

std::optional<QRect> PanelStatusItem::anchor() const
{
    // Under a panel host the tray reports an empty geometry.
    if (item_.trayIcon() && item_.host() == StatusItem::Host::tray) {
        const QRect geometry = item_.trayIcon()->geometry();
        if (!geometry.isEmpty())
            return geometry;
    }
    if (lastClick_)
        return QRect(*lastClick_, QSize(1, 1));
    // The indicator hosts never tell where the item is, not even at a click.
    return primaryWorkAreaCorner();
}

QRect PanelStatusItem::workAreaCorner(const QRect& screen, const QRect& available)
{
    const int availableRight = available.x() + available.width();
    const int availableBottom = available.y() + available.height();
    if (available.y() > screen.y())
        return QRect(availableRight - 1, available.y() - 1, 1, 1);
    if (availableBottom < screen.y() + screen.height())
        return QRect(availableRight - 1, availableBottom, 1, 1);
    if (available.x() > screen.x())
        return QRect(available.x() - 1, availableBottom - 1, 1, 1);
    if (availableRight < screen.x() + screen.width())
        return QRect(availableRight, availableBottom - 1, 1, 1);
    return QRect(availableRight - 1, available.y() - 1, 1, 1);
}

std::optional<QRect> PanelStatusItem::primaryWorkAreaCorner()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return workAreaCorner(screen->geometry(), screen->availableGeometry());
    return std::nullopt;
}

void PanelStatusItem::show(const StatusItemContent& content)
{
    const VantorySettings settings = settings_();
    item_.setIcon(icons_.makeMenuBarIcon(content.now, settings.menuBar.iconStyle, settings.menuBar.showsWeekdayInIcon,
                                         content.displayZone));
    item_.setTitle(content.showsTitle ? StatusItemTitle::text(content.meeting, settings, content.now,
                                                              content.displayZone, hostDrawsJoinPill)
                                      : QString());
    item_.setJoinPill(content.pill);
}

} // namespace vantory
