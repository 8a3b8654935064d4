#pragma once

#include <QString>
#include <QStringView>

namespace vantory::AutostartEntry {

// The application's XDG autostart entry: $XDG_CONFIG_HOME/autostart/com.vantory.app.desktop.
QString filePath();

// Whether the entry's text marks it deleted ("Hidden=true" in its [Desktop Entry] group), in which
// case the session starts nothing from it.
bool isHidden(QStringView entryText);

// Whether the session starts nothing from the entry: it is hidden, or switched off with
// "X-GNOME-Autostart-enabled=false" as the startup settings of several desktops write it.
bool isSwitchedOff(QStringView entryText);

} // namespace vantory::AutostartEntry
