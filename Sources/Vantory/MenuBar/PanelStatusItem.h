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
    // The tray icon's geometry where the tray reports one, else the last position a host reported
    // with a click, else the end of the panel (`workAreaCorner` of the primary screen).
    std::optional<QRect> anchor() const override;
    bool hasPlace() const override;

    // Where a status item most likely is when no host has said: a one-pixel spot just outside the
    // screen's available area, at the far end of the panel that cuts it (the right end of a top or
    // bottom panel, the lower end of a side panel); the top right without a panel.
    static QRect workAreaCorner(const QRect& screen, const QRect& available);
    // The same on the primary screen; none without a screen.
    static std::optional<QRect> primaryWorkAreaCorner();

    StatusItem& item() { return item_; }

private:
    SettingsProvider settings_;
    StatusItem item_;
    MenuBarIconProvider icons_;
    std::optional<QPoint> lastClick_;
};

} // namespace vantory
