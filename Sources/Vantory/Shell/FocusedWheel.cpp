#include "Vantory/Shell/FocusedWheel.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace vantory {

namespace {

// Set on a control whose wheel focus was taken away here, so that only it gets it back.
const char* const tookWheelFocusProperty = "vantoryTookWheelFocus";

} // namespace

FocusedWheel::FocusedWheel(QObject* parent) : QObject(parent)
{
}

bool FocusedWheel::isValueControl(const QWidget* widget)
{
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

void FocusedWheel::take(QWidget* widget)
{
    if (!isValueControl(widget))
        return;
    // With wheel focus the application hands the control the focus before the wheel reaches it, so
    // every control under the pointer would count as picked.
    if (widget->focusPolicy() == Qt::WheelFocus) {
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->setProperty(tookWheelFocusProperty, true);
    }
    widget->installEventFilter(this);
}

void FocusedWheel::release(QWidget* widget)
{
    if (!isValueControl(widget))
        return;
    widget->removeEventFilter(this);
    if (widget->property(tookWheelFocusProperty).toBool()) {
        widget->setFocusPolicy(Qt::WheelFocus);
        widget->setProperty(tookWheelFocusProperty, QVariant());
    }
}

bool FocusedWheel::eventFilter(QObject* watched, QEvent* event)
{
    // Ignored and handled: the application offers the wheel to the control's parents in turn, up to
    // the scroll area's view, which scrolls.
    if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
        event->ignore();
        return true;
    }
    return false;
}

} // namespace vantory
