#pragma once

#include <QString>
#include <QStringView>

namespace vantory::AutostartEntry {

// The application's XDG autostart entry: $XDG_CONFIG_HOME/autostart/com.vantory.app.desktop.
QString filePath();

// The program as one argument of an Exec value: in double quotes with `"`, "`", "$" and "\"
// escaped, and "%" doubled so that nothing reads as a field code. Not yet escaped for the key file.
QString execArgument(QStringView programPath);
// The entry that starts the program at login. The Exec value is escaped once more for the key
// file ("\\" doubled, line breaks and tabs written as escapes), as a desktop file's strings are.
QString text(QStringView programPath);

// Whether the entry's text marks it deleted ("Hidden=true" in its [Desktop Entry] group), in which
// case the session starts nothing from it.
bool isHidden(QStringView entryText);

// Whether the session starts nothing from the entry: it is hidden, or switched off with
// "X-GNOME-Autostart-enabled=false" as the startup settings of several desktops write it.
bool isSwitchedOff(QStringView entryText);

} // namespace vantory::AutostartEntry
