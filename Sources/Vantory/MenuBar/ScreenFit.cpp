#include "Vantory/MenuBar/ScreenFit.h"

#include "Platform/X11/X11PointerGrab.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vantory {

namespace {

// How often and how long after a showing the frame is looked at: window managers frame a new
// window within a moment, later on a busy machine.
constexpr int frameCheckMSecs = 50;
constexpr int frameChecks = 60;
// How long a window stands still before a move of the user's may have ended, and for how many such
// spells the pointer may stay held elsewhere before the move counts as ended all the same.
constexpr int moveSettleMSecs = 250;
constexpr int moveChecks = 480;

// The start of a span of `length` moved inside [low, high); the low end wins when it is too long.
int inside(int start, int length, int low, int high)
{
    return std::max(std::min(start, high - length), low);
}

} // namespace

ScreenFit::ScreenFit(QWidget* window, Moves moves) : QObject(window), window_(window), moves_(moves)
{
    window->installEventFilter(this);
    frameWatch_.setInterval(frameCheckMSecs);
    connect(&frameWatch_, &QTimer::timeout, this, &ScreenFit::checkFrame);
    moveSettled_.setSingleShot(true);
    moveSettled_.setInterval(moveSettleMSecs);
    connect(&moveSettled_, &QTimer::timeout, this, &ScreenFit::fitAfterMove);
}

QRect ScreenFit::fitted(const QRect& client, const QMargins& frame, const QSize& minimum, const QRect& available)
{
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = client.size().boundedTo(room).expandedTo(minimum);
    const int outerWidth = size.width() + frame.left() + frame.right();
    const int outerHeight = size.height() + frame.top() + frame.bottom();
    const int left = inside(client.x() - frame.left(), outerWidth, available.x(), available.x() + available.width());
    const int top = inside(client.y() - frame.top(), outerHeight, available.y(), available.y() + available.height());
    return QRect(QPoint(left + frame.left(), top + frame.top()), size);
}

QRect ScreenFit::fittedInPlace(const QRect& client, const QMargins& frame, const QSize& minimum, const QRect& available)
{
    const int outerTop = std::max(client.y() - frame.top(), available.y());
    const int roomBelow = available.y() + available.height() - outerTop - frame.top() - frame.bottom();
    const int lowest = std::min(client.height(), std::max(minimum.height(), 1));
    QRect shrunk = client;
    shrunk.setHeight(std::max(std::min(client.height(), roomBelow), lowest));
    return fitted(shrunk, frame, minimum, available);
}

QMargins ScreenFit::frameMargins() const
{
    const QWindow* handle = window_->windowHandle();
    return handle && window_->isVisible() ? handle->frameMargins() : QMargins();
}

void ScreenFit::fit()
{
    fitBy(&ScreenFit::fitted);
}

void ScreenFit::fitInPlace()
{
    fitBy(&ScreenFit::fittedInPlace);
}

void ScreenFit::fitAfterMove()
{
    // The window manager moves the window for as long as it holds the pointer (the button is still
    // down, the window standing still under it) and would take a fit of ours back at once.
    const QWindow* handle = window_->windowHandle();
    if (handle && window_->isVisible() && --moveChecksLeft_ > 0
        && X11PointerGrab::availability(*handle) == X11PointerGrab::Availability::heldElsewhere) {
        moveSettled_.start();
        return;
    }
    fitInPlace();
}

void ScreenFit::fitBy(Rule rule)
{
    const QScreen* screen = window_->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || fitting_)
        return;
    fittedFrame_ = frameMargins();
    const QRect target = rule(window_->geometry(), fittedFrame_, window_->minimumSize(), screen->availableGeometry());
    if (target == window_->geometry())
        return;
    fitting_ = true;
    window_->setGeometry(target);
    fitting_ = false;
}

void ScreenFit::checkFrame()
{
    if (!window_->isVisible() || --frameChecksLeft_ <= 0)
        frameWatch_.stop();
    if (window_->isVisible() && frameMargins() != fittedFrame_)
        fit();
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
            fit();
            frameChecksLeft_ = frameChecks;
            frameWatch_.start();
            break;
        case QEvent::Resize:
            fit();
            break;
        case QEvent::Move:
            // The window manager framed the window: only now does the frame's size count.
            if (frameMargins() != fittedFrame_)
                fit();
            else if (moves_ == Moves::keptOnScreen && !fitting_ && window_->isVisible()) {
                moveChecksLeft_ = moveChecks;
                moveSettled_.start();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantory
