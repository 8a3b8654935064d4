#include "Vantory/MenuBar/PanelStatusItem.h"

#include "Vantory/MenuBar/StatusItemTitle.h"
#include "Vantory/MenuBar/StatusMenu.h"

namespace vantory {

PanelStatusItem::PanelStatusItem(SettingsProvider settings, std::optional<QDBusConnection> bus)
    : settings_(std::move(settings)), item_(std::move(bus))
{
}

void PanelStatusItem::install(const StatusItemActions& actions)
{
    // Popups are placed by the controller; the click's position is not needed yet.
    item_.onClick = [toggle = actions.togglePopover](std::optional<QPoint>) {
        if (toggle)
            toggle();
    };
    item_.onJoinClick = [join = actions.joinShownMeeting] {
        if (join)
            join();
    };
    const StatusMenuActions menu{
        .openMeetingList = actions.togglePopover,
        .refresh = actions.refresh,
        .showSettings = actions.showSettings,
        .showAbout = actions.showAbout,
        .checkForUpdates = actions.checkForUpdates,
        .quit = actions.quit,
    };
    item_.setMenuProvider([menu] { return statusMenuEntries(menu); });
    item_.show();
}

void PanelStatusItem::show(const StatusItemContent& content)
{
    const VantorySettings settings = settings_();
    item_.setIcon(icons_.makeMenuBarIcon(content.now, settings.menuBar.iconStyle, settings.menuBar.showsWeekdayInIcon,
                                         content.displayZone));
    item_.setTitle(content.showsTitle ? StatusItemTitle::text(content.meeting, settings, content.now,
                                                               content.displayZone, content.pill.isVisible())
                                      : QString());
    item_.setJoinPill(content.pill);
}

} // namespace vantory
