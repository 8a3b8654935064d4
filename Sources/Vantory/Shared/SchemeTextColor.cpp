/*
 * Sets chosen colour roles on a widget, computed from its current palette, at once and again after
 * each palette change. One child object per widget holds the role list and filters the widget's
 * events.
 */
#include "Vantory/Shared/SchemeTextColor.h"

#include <QEvent>
#include <QWidget>

namespace vantory {

SchemeTextColor::SchemeTextColor(QWidget* widget) : QObject(widget), widget_(widget)
{
    widget->installEventFilter(this);
}

void SchemeTextColor::follow(QWidget* widget, QPalette::ColorRole role, Choice choice)
{
    // Direct children only, or a nested widget's own object would be found instead.
    auto* colors = widget->findChild<SchemeTextColor*>(QString(), Qt::FindDirectChildrenOnly);
    if (!colors)
        colors = new SchemeTextColor(widget);
    colors->choices_.removeIf([role](const auto& entry) { return entry.first == role; });
    colors->choices_.append({role, choice});
    colors->apply();
}

bool SchemeTextColor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_ && event->type() == QEvent::PaletteChange)
        apply();
    return QObject::eventFilter(watched, event);
}

void SchemeTextColor::apply()
{
    const QPalette current = widget_->palette();
    QPalette own;
    own.setResolveMask(0);
    bool changed = false;
    // Every role is set again, since setPalette replaces the widget's earlier own palette.
    for (const auto& [role, choice] : std::as_const(choices_)) {
        const QColor color = choice(current);
        changed = changed || current.color(QPalette::Active, role) != color;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            own.setColor(group, role, color);
    }
    // setPalette sends PaletteChange, which leads back here; matching colours end the loop.
    if (!changed)
        return;
    // Only these roles become the widget's own: the others keep following the window's palette.
    widget_->setPalette(own);
}

} // namespace vantory
