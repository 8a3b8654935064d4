#include "Vantory/Preferences/DisclosureButton.h"

#include "Vantory/Components/Symbol.h"

#include <QEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace vantory {

DisclosureButton::DisclosureButton(const QString& title, int chevronSize, QWidget* parent) : QToolButton(parent)
{
    setText(title);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(chevronSize, chevronSize));
    setOpen(false);
}

void DisclosureButton::setOpen(bool open)
{
    open_ = open;
    setAccessibleDescription(open ? tr("Expanded") : tr("Collapsed"));
    paintChevron();
}

void DisclosureButton::changeEvent(QEvent* event)
{
    // Made again from the new palette: a chevron made once stays black on a dark pane after a switch.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        paintChevron();
    QToolButton::changeEvent(event);
}

void DisclosureButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.state &= ~(QStyle::State_On | QStyle::State_Sunken);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

void DisclosureButton::paintChevron()
{
    // The title's own colour: the style draws a tool button's text in its button text.
    const QColor color = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    setIcon(Symbol::icon(open_ ? u"chevron.down" : u"chevron.right", color, iconSize().width()));
}

} // namespace vantory
