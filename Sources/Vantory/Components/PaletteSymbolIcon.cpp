/*
 * Paints a button's icon once on construction and again on each palette change, which it sees as
 * an event filter on that button.
 */
#include "Vantory/Components/PaletteSymbolIcon.h"

#include "Vantory/Components/Symbol.h"

#include <QAbstractButton>
#include <QEvent>

namespace vantory {

PaletteSymbolIcon::PaletteSymbolIcon(QAbstractButton* button, const QString& symbol, QPalette::ColorRole role, int size)
    : QObject(button),
      button_(button),
      symbol_(symbol),
      role_(role),
      size_(size)
{
    button->installEventFilter(this);
    paint();
}

void PaletteSymbolIcon::set(QAbstractButton* button, const QString& symbol, QPalette::ColorRole role, int size)
{
    // Not leaked: the constructor makes the button its parent, which deletes it.
    new PaletteSymbolIcon(button, symbol, role, size);
}

bool PaletteSymbolIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == button_ && event->type() == QEvent::PaletteChange)
        paint();
    // Passes the event on, so the button still handles its own palette change.
    return QObject::eventFilter(watched, event);
}

void PaletteSymbolIcon::paint()
{
    button_->setIcon(Symbol::icon(symbol_, button_->palette().color(QPalette::Active, role_), size_));
}

} // namespace vantory
