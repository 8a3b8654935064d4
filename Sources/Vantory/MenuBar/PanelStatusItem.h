#pragma once

#include "SettingsCore/Record/VantorySettings.h"
#include "Vantory/MenuBar/MenuBarIconProvider.h"
#include "Vantory/MenuBar/StatusItem.h"
#include "Vantory/MenuBar/StatusItemPresenting.h"

#include <functional>
#include <optional>

namespace vantory {

// The status item as the controller drives it: each content becomes the calendar icon (style,
// weekday and the display zone's day), the title (formatted with the current settings) and the
// pill of a StatusItem in the desktop's panel; the actions become its clicks and status menu.
class PanelStatusItem final : public StatusItemPresenting {
public:
    using SettingsProvider = std::function<VantorySettings()>;

    // `bus`: where panel hosts are looked for (none: a tray icon only).
    explicit PanelStatusItem(SettingsProvider settings,
                             std::optional<QDBusConnection> bus = QDBusConnection::sessionBus());

    void install(const StatusItemActions& actions) override;
    void show(const StatusItemContent& content) override;
    // The last click's position, or the tray icon's geometry where the tray reports one.
    std::optional<QRect> anchor() const override;

    StatusItem& item() { return item_; }

private:
    SettingsProvider settings_;
    StatusItem item_;
    MenuBarIconProvider icons_;
    std::optional<QPoint> lastClick_;
};

} // namespace vantory
