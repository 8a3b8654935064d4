#pragma once

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace vantory::test {

// Which way the wheel turns: away from the user scrolls a page up, towards the user down.
enum class Wheel { up, down };

inline const char* nameOf(Wheel wheel)
{
    return wheel == Wheel::up ? "up" : "down";
}

// One notch of a mouse wheel with the pointer resting on the middle of `control`, delivered as the
// window system delivers it: to the widget under the pointer, then to its parents while none takes
// it (a sent event goes to its receiver only). Returns the widget that was under the pointer.
inline QWidget* turnWheelOver(QWidget* control, Wheel wheel)
{
    QWidget* window = control->window();
    const QPoint inWindow = control->mapTo(window, control->rect().center());
    QWidget* under = window->childAt(inWindow);
    if (!under)
        under = window;
    const QPointF local = under->mapFrom(window, inWindow);
    QWheelEvent event(local, under->mapToGlobal(local), QPoint(), QPoint(0, wheel == Wheel::up ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(under, &event);
    return under;
}

// Whether `control` lies under the pointer when the wheel turned over `under`.
inline bool isUnderPointer(const QWidget* control, const QWidget* under)
{
    return under == control || control->isAncestorOf(under);
}

// The scroll area `widget` lies in, if any.
inline QScrollArea* scrollAreaOf(QWidget* widget)
{
    for (QWidget* each = widget->parentWidget(); each; each = each->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(each))
            return area;
    return nullptr;
}

// Where a control lies for a notch: whether it shows whole in its scroll area's view, and whether the
// page can still move the way the wheel turns.
struct WheelPlacement {
    bool shows = false;
    bool pageCanMove = false;
};

// Scrolls `area` so that `control` shows whole with the most room for the page to move the way
// `wheel` turns: for a notch down at the view's bottom edge, for a notch up at its top edge.
inline WheelPlacement placeForWheel(QScrollArea* area, QWidget* control, Wheel wheel)
{
    QScrollBar* bar = area->verticalScrollBar();
    const QRect inPage(control->mapTo(area->widget(), QPoint(0, 0)), control->size());
    const int viewHeight = area->viewport()->height();
    bar->setValue(wheel == Wheel::down ? inPage.bottom() + 1 - viewHeight : inPage.top());
    WheelPlacement placement;
    placement.shows = inPage.top() >= bar->value() && inPage.bottom() < bar->value() + viewHeight;
    placement.pageCanMove = wheel == Wheel::down ? bar->value() < bar->maximum() : bar->value() > bar->minimum();
    return placement;
}

} // namespace vantory::test
