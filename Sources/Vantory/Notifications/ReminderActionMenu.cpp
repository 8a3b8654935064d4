#include "Vantory/Notifications/ReminderActionMenu.h"

#include "Vantory/Components/Symbol.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>

namespace vantory::ReminderActionMenu {

namespace {

// A menu entry that runs its action each time it is chosen.
class ClosureMenuItem final : public QAction {
public:
    ClosureMenuItem(const Item& item, QMenu* menu)
        : QAction(menu),
          handler(item.handler()),
          menu_(menu),
          symbol_(item.symbol())
    {
        // Menu texts treat "&" as a mnemonic marker; a card's texts show it as written.
        setText(QString(item.title()).replace(u'&', QStringLiteral("&&")));
        paintSymbol();
        // Painted again in the new scheme's text colour when it changes while the menu is open.
        if (symbol_)
            menu->installEventFilter(this);
        connect(this, &QAction::triggered, this, [this] { handler(); });
    }

    const std::function<void()> handler;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == menu_ && event->type() == QEvent::PaletteChange)
            paintSymbol();
        return QAction::eventFilter(watched, event);
    }

private:
    // The desktop's icon theme often has no such names: our own glyphs, in the text's colour.
    void paintSymbol()
    {
        if (symbol_)
            setIcon(Symbol::icon(*symbol_, menu_->palette().color(QPalette::WindowText)));
    }

    QMenu* menu_;
    std::optional<QString> symbol_;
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
