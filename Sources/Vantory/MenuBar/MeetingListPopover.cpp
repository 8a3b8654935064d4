#include "Vantory/MenuBar/MeetingListPopover.h"

#include "Platform/X11/X11GrabbedFocusFilter.h"
#include "Platform/X11/X11PointerGrab.h"
#include "Vantory/Shared/PanelStyle.h"
#include "Vantory/Shell/DesktopAppearance.h"
#include "Vantory/Shell/VantoryTheme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace vantory {

namespace {

// A drag this long (in either direction) takes the list out of the popover.
int detachDistance()
{
    return 3 * QApplication::startDragDistance();
}

// How often a pop-up that could not take the keyboard or the pointer tries again: soon after the
// other client lets go, and cheap (one round trip to the server each).
constexpr int inputRetryMSecs = 50;
// Other clients let go within moments (a panel at its button's release): after five seconds the
// list no longer asks that often.
constexpr int defaultQuickRetryMSecs = 5000;
// A client that holds the pointer longer (a drag in progress elsewhere) is still waited for, more
// slowly: a list that held the keyboard without the pointer would keep every key, and no click
// elsewhere would close it. At this pace it has the pointer within 200 ms of the drag's end; a click
// sooner than that still reaches the window under it and leaves the list open.
constexpr int slowInputRetryMSecs = 200;

} // namespace

MeetingListPopover::MeetingListPopover(QWidget* content, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      content_(content),
      quickRetryAttempts_(defaultQuickRetryMSecs / inputRetryMSecs),
      grabbedFocus_(std::make_unique<X11GrabbedFocusFilter>())
{
    auto* layout = new QVBoxLayout(this);
    // A one-point border drawn by the popover itself around the list.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
    resize(contentWidth + 2, contentHeight + 2);
    connect(&inputRetry_, &QTimer::timeout, this, &MeetingListPopover::takeInput);
    connect(&DesktopAppearance::instance(), &DesktopAppearance::changed, this, qOverload<>(&QWidget::update));
}

MeetingListPopover::~MeetingListPopover() = default;

QPoint MeetingListPopover::placement(const QRect& anchor, const QRect& available, const QSize& size)
{
    // As far inside the screen's sides as the reminder cards are inside its right edge: opened over
    // them from the right end, the popover then ends where they end and covers them. Flush with the
    // edge it would leave the narrower cards' left edges showing beside its own. A screen too narrow
    // for that shares what room there is between both sides.
    const int side = std::clamp((available.width() - size.width()) / 2, 0, sideMargin);
    const int availableRight = available.x() + available.width();
    const int availableBottom = available.y() + available.height();
    int x = anchor.center().x() - size.width() / 2;
    x = std::max(std::min(x, availableRight - side - size.width()), available.x() + side);
    int y = anchor.y() + anchor.height();
    // A status item at the bottom of the screen: the popover opens upwards.
    if (y + size.height() > availableBottom && anchor.y() - size.height() >= available.y())
        y = anchor.y() - size.height();
    y = std::max(std::min(y, availableBottom - size.height()), available.y());
    return QPoint(x, y);
}

void MeetingListPopover::showBelow(const QRect& anchor)
{
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(placement(anchor, screen->availableGeometry(), size()));
    show();
}

void MeetingListPopover::setQuickRetryMSecs(int msecs)
{
    quickRetryAttempts_ = std::max(msecs, 0) / inputRetryMSecs;
}

bool MeetingListPopover::isWaitingForInputQuickly() const
{
    return inputRetry_.isActive() && inputRetry_.interval() == inputRetryMSecs;
}

void MeetingListPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is mapped once the show is over: a grab needs it on screen.
    holdsKeyboard_ = holdsPointer_ = pointerHeldElsewhere_ = false;
    inputAttempts_ = 0;
    inputRetry_.start(inputRetryMSecs);
    QMetaObject::invokeMethod(this, &MeetingListPopover::takeInput, Qt::QueuedConnection);
    Q_EMIT shown();
}

void MeetingListPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    inputRetry_.stop();
    // The server let go with the unmapping; the platform still names this window the pointer's
    // grabber when it was taken here rather than by the pop-up's own opening.
    if (QWindow* window = windowHandle(); window && (holdsKeyboard_ || holdsPointer_)) {
        window->setMouseGrabEnabled(false);
        window->setKeyboardGrabEnabled(false);
    }
    holdsKeyboard_ = holdsPointer_ = false;
    grabbedFocus_->setKeyboardHeld(false);
    dragStart_.reset();
    forwardTarget_ = nullptr;
    Q_EMIT closed();
}

void MeetingListPopover::takeInput()
{
    QWindow* window = windowHandle();
    if (!isVisible() || !window) {
        inputRetry_.stop();
        return;
    }
    // A menu opened over the list holds the input, and hands it back when it closes.
    if (QApplication::activePopupWidget() == this) {
        // Taking a grab this client holds already succeeds and changes nothing.
        holdsKeyboard_ = holdsKeyboard_ || window->setKeyboardGrabEnabled(true);
        grabbedFocus_->setKeyboardHeld(holdsKeyboard_);
        // The platform's pointer grab claims success even where another client holds the pointer, so
        // the server is asked first. It counts the grab the platform took as the pop-up opened as held
        // by another client (it is of another kind), so that one is let go before the question: it
        // held nothing the question would not find free.
        if (!holdsPointer_) {
            window->setMouseGrabEnabled(false);
            pointerHeldElsewhere_ =
                X11PointerGrab::availability(*window) == X11PointerGrab::Availability::heldElsewhere;
            if (!pointerHeldElsewhere_)
                holdsPointer_ = window->setMouseGrabEnabled(true);
        }
    }
    if (holdsKeyboard_ && holdsPointer_) {
        inputRetry_.stop();
    } else if (++inputAttempts_ >= quickRetryAttempts_) {
        // After the first seconds only the pointer of a drag elsewhere is still worth waiting for.
        if (pointerHeldElsewhere_)
            inputRetry_.setInterval(slowInputRetryMSecs);
        else
            inputRetry_.stop();
    }
}

void MeetingListPopover::mousePressEvent(QMouseEvent* event)
{
    // Only presses the list left unhandled arrive here: its background, and everything outside
    // while the list holds the pointer.
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && rect().contains(at)) {
        dragStart_ = event->globalPosition().toPoint();
        event->accept();
        return;
    }
    // A click on another window of ours (the meeting detail beside the list) closes the list and
    // still reaches that window, as it would with the list closed; elsewhere it only closes.
    if (!rect().contains(at)) {
        QWidget* target = QApplication::widgetAt(event->globalPosition().toPoint());
        if (target && target->window() != this && target->window()->windowType() != Qt::Popup) {
            forwardTarget_ = target;
            forward(*event, *target);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void MeetingListPopover::mouseMoveEvent(QMouseEvent* event)
{
    if (forwardTarget_) {
        forward(*event, *forwardTarget_);
        return;
    }
    if (!dragStart_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint offset = event->globalPosition().toPoint() - *dragStart_;
    if (offset.manhattanLength() < detachDistance())
        return;
    dragStart_.reset();
    Q_EMIT detachRequested(pos() + offset);
}

void MeetingListPopover::mouseReleaseEvent(QMouseEvent* event)
{
    dragStart_.reset();
    if (forwardTarget_) {
        // The list goes first: what the click does may open or close windows of its own.
        const QPointer<QWidget> target = std::exchange(forwardTarget_, nullptr);
        close();
        if (target)
            forward(*event, *target);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MeetingListPopover::forward(const QMouseEvent& event, QWidget& target)
{
    const QPointF global = event.globalPosition();
    QMouseEvent copy(event.type(), target.mapFromGlobal(global), target.window()->mapFromGlobal(global), global,
                     event.button(), event.buttons(), event.modifiers(), event.pointingDevice());
    QCoreApplication::sendEvent(&target, &copy);
}

void MeetingListPopover::paintEvent(QPaintEvent*)
{
    const PanelStyle style{VantoryTheme::standard(), DesktopAppearance::instance().current()};
    QPainter painter(this);
    painter.fillRect(rect(), style.color(style.theme.surface.background));
    painter.setPen(style.isDark() ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 46));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace vantory
