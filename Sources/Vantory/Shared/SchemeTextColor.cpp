#include "Vantory/Shared/SchemeTextColor.h"

#include <QEvent>
#include <QWidget>

namespace vantory {

SchemeTextColor::SchemeTextColor(QWidget* widget, QPalette::ColorRole role, Choice choice)
    : QObject(widget),
      widget_(widget),
      role_(role),
      choice_(choice)
{
    widget->installEventFilter(this);
    apply();
}

void SchemeTextColor::follow(QWidget* widget, QPalette::ColorRole role, Choice choice)
{
    new SchemeTextColor(widget, role, choice);
}

bool SchemeTextColor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_ && event->type() == QEvent::PaletteChange)
        apply();
    return QObject::eventFilter(watched, event);
}

void SchemeTextColor::apply()
{
    const QColor color = choice_(widget_->palette());
    if (widget_->palette().color(QPalette::Active, role_) == color)
        return;
    // Only this role becomes the widget's own: the others keep following the window's palette.
    QPalette own;
    own.setResolveMask(0);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        own.setColor(group, role_, color);
    widget_->setPalette(own);
}

} // namespace vantory
