#include "Vantory/MenuBar/ScreenFit.h"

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

// The start of a span of `length` moved inside [low, high); the low end wins when it is too long.
int inside(int start, int length, int low, int high)
{
    return std::max(std::min(start, high - length), low);
}

} // namespace

ScreenFit::ScreenFit(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
    frameWatch_.setInterval(frameCheckMSecs);
    connect(&frameWatch_, &QTimer::timeout, this, &ScreenFit::checkFrame);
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

QMargins ScreenFit::frameMargins() const
{
    const QWindow* handle = window_->windowHandle();
    return handle && window_->isVisible() ? handle->frameMargins() : QMargins();
}

void ScreenFit::fit()
{
    const QScreen* screen = window_->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || fitting_)
        return;
    fittedFrame_ = frameMargins();
    const QRect target = fitted(window_->geometry(), fittedFrame_, window_->minimumSize(), screen->availableGeometry());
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
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantory
