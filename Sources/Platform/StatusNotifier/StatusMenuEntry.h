#pragma once

#include <QString>

#include <functional>

namespace vantory {

// One entry of the status item's menu, as plain values: the panel host and the fallback tray menu
// both show it. Titles are plain text; each host's own mnemonic marker is escaped where it is shown.
struct StatusMenuEntry {
    enum class Kind { command, separator, text };

    Kind kind = Kind::separator;
    // Stays the same while the menu is rebuilt, so a host's click on an entry it showed earlier still
    // reaches that entry.
    QString key;
    QString title;
    bool enabled = true;
    std::function<void()> action;

    static StatusMenuEntry command(QString key, QString title, std::function<void()> action)
    {
        return {Kind::command, std::move(key), std::move(title), true, std::move(action)};
    }
    static StatusMenuEntry separator(QString key) { return {Kind::separator, std::move(key), {}, true, {}}; }
    // A line of information that cannot be chosen.
    static StatusMenuEntry text(QString key, QString title)
    {
        return {Kind::text, std::move(key), std::move(title), false, {}};
    }
};

} // namespace vantory
