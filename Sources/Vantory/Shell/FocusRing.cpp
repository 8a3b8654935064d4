#include "Vantory/Shell/FocusRing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QWidget>

#include <utility>

namespace vantory {

namespace {

const char* const drawsOwnRingProperty = "vantoryDrawsOwnFocusRing";
const char* const showsOwnRingProperty = "vantoryShowsOwnFocusRing";

void showOwnRing(QWidget* widget, bool shows)
{
    widget->setProperty(showsOwnRingProperty, shows);
    widget->update();
    // An item view or a scroll area paints its content in its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        area->viewport()->update();
}

bool cameByKeyboard(Qt::FocusReason reason, const QWidget& widget)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // Back to a window the keyboard was moving through.
        return widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
    default:
        return false;
    }
}

} // namespace

FocusRing::FocusRing(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

FocusRing::~FocusRing()
{
    if (qApp)
        qApp->removeEventFilter(this);
    delete frame_.data();
}

QWidget* FocusRing::widget() const
{
    return widget_;
}

void FocusRing::letDrawOwnRing(QWidget* widget)
{
    widget->setProperty(drawsOwnRingProperty, true);
}

bool FocusRing::drawsOwnRing(const QWidget* widget)
{
    return widget && widget->property(drawsOwnRingProperty).toBool();
}

bool FocusRing::showsOwnRing(const QWidget* widget)
{
    return widget && widget->property(showsOwnRingProperty).toBool();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const HandOff handOff = std::exchange(handOff_, HandOff::none);
            // Qt hands the focus on as by Tab, whether the keyboard or the pointer brought it to the control left.
            const bool handedOn =
                handOff != HandOff::none && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
            const bool ringed = handedOn ? handOff == HandOff::withRing : cameByKeyboard(reason, *widget);
            // A window itself (a menu, a pop-up list) shows its focus through its current entry.
            follow(!widget->isWindow() && ringed ? widget : nullptr);
        }
        break;
    case QEvent::FocusOut:
        if (watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (!widget->isWindow() && (!widget->isEnabled() || !widget->isVisible()))
                handOff_ = watched == this->widget() ? HandOff::withRing : HandOff::withoutRing;
        }
        if (watched == widget())
            follow(nullptr);
        break;
    case QEvent::KeyPress:
        // A focus handed on to no control is no longer pending once the user acts again.
        handOff_ = HandOff::none;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        handOff_ = HandOff::none;
        // The pointer took over: the control keeps the focus, the ring goes until the next Tab.
        if (widget() && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == widget()->window())
            follow(nullptr);
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::follow(QWidget* widget)
{
    if (widget == widget_)
        return;
    if (widget_ && drawsOwnRing(widget_))
        showOwnRing(widget_, false);
    widget_ = widget;
    if (!widget || drawsOwnRing(widget)) {
        if (frame_)
            frame_->setWidget(nullptr);
        if (widget)
            showOwnRing(widget, true);
        return;
    }
    if (!frame_) {
        frame_ = new QFocusFrame;
        // Never itself in the way of a click.
        frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    frame_->setWidget(widget);
    // The frame shows itself only if the control lies inside its scroll area's view as the focus
    // arrives, and Tab scrolls a control below the fold into view only after that: the frame then
    // follows the scroll but stays hidden. Shown with its control; the view clips what lies outside.
    if (widget->isVisible() && !frame_->isVisible()) {
        frame_->raise();
        frame_->show();
    }
}

} // namespace vantory
