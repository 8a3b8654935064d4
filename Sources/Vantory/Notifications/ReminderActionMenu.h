#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

// The pop-up menus of the reminder cards (snooze lengths, further actions): a list of commands and
// separators, each command running its own action when chosen.
namespace vantory::ReminderActionMenu {

class Item {
public:
    // `title` is plain text ("&" shows as itself); `symbol` names one of our own glyphs
    // ("checkmark", "info.circle", "xmark"), drawn in the menu's text colour.
    static Item command(QString title, std::optional<QString> symbol, std::function<void()> handler);
    static Item separator();

    bool isSeparator() const { return !handler_; }
    const QString& title() const { return title_; }
    const std::optional<QString>& symbol() const { return symbol_; }
    const std::function<void()>& handler() const { return handler_; }

private:
    Item() = default;
    QString title_;
    std::optional<QString> symbol_;
    std::function<void()> handler_;
};

// The menu of `items`, not shown yet. Items are never enabled or disabled by the menu itself.
QMenu* makeMenu(const QList<Item>& items, QWidget* parent = nullptr);

// Builds the menu and pops it up at `globalPosition` (the mouse pointer when none), with no item
// selected; it deletes itself once closed.
QMenu* show(const QList<Item>& items, std::optional<QPoint> globalPosition = std::nullopt);

} // namespace vantory::ReminderActionMenu
