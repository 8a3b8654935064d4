#pragma once

#include <QString>

namespace vantory {

// One shortcut text per hot-key action ("cmd+shift+o"); the empty text means no shortcut.
struct ShortcutSettings {
    QString togglePopover = QStringLiteral("cmd+shift+o");
    QString joinNextMeeting = QStringLiteral("cmd+shift+j");
    QString createMeeting;
    QString openClipboardLink;

    friend bool operator==(const ShortcutSettings&, const ShortcutSettings&) = default;
};

} // namespace vantory
