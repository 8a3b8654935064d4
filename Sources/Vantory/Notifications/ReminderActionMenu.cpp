#include "Vantory/Notifications/ReminderActionMenu.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>

namespace vantory::ReminderActionMenu {

namespace {

// A menu entry that runs its action each time it is chosen.
class ClosureMenuItem final : public QAction {
public:
    ClosureMenuItem(const Item& item, QObject* parent) : QAction(parent), handler(item.handler())
    {
        // Menu texts treat "&" as a mnemonic marker; a card's texts show it as written.
        setText(QString(item.title()).replace(u'&', QStringLiteral("&&")));
        if (item.symbol())
            setIcon(QIcon::fromTheme(*item.symbol()));
        connect(this, &QAction::triggered, this, [this] { handler(); });
    }

    const std::function<void()> handler;
};

} // namespace

Item Item::command(QString title, std::optional<QString> symbol, std::function<void()> handler)
{
    Item item;
    item.title_ = std::move(title);
    item.symbol_ = std::move(symbol);
    // A command always has an action, so it is never mistaken for a separator.
    item.handler_ = handler ? std::move(handler) : [] {};
    return item;
}

Item Item::separator()
{
    return Item();
}

QMenu* makeMenu(const QList<Item>& items, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const Item& item : items) {
        if (item.isSeparator())
            menu->addSeparator();
        else
            menu->addAction(new ClosureMenuItem(item, menu));
    }
    return menu;
}

QMenu* show(const QList<Item>& items, std::optional<QPoint> globalPosition)
{
    QMenu* menu = makeMenu(items);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition.value_or(QCursor::pos()));
    return menu;
}

} // namespace vantory::ReminderActionMenu
