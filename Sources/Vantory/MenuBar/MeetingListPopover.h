#pragma once

#include "LauncherCore/Reminders/ReminderStackLayout.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

namespace vantory {

class X11GrabbedFocusFilter;

// The meeting list in a popup under the status item: it closes on a click outside or Escape, and
// the user detaches the list into a window of its own by dragging the popup's background away.
// However it opens, it holds the keyboard and the pointer: where another client still held them
// when it appeared (the hot key's grab until the key is released, a panel until its button is
// released, a drag in another application), it takes them as soon as they are free, so that it
// never keeps the keyboard where a click elsewhere would not close it. While it holds the keyboard,
// the server's focus moving to another application's window under it (a late window manager) does
// not close it.
class MeetingListPopover : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 380;
    static constexpr int contentHeight = 520;
    // How far inside the screen's right edge the reminder cards are drawn: half what their panel
    // adds around them.
    static constexpr int sideMargin = int(ReminderStackLayout::panelPadding / 2);

    // Takes ownership of `content`.
    explicit MeetingListPopover(QWidget* content, QWidget* parent = nullptr);
    ~MeetingListPopover() override;

    // Shows the popover below `anchor` (global coordinates), centred on it and kept inside the
    // available area of the screen it is on, `sideMargin` from its sides; above it when there is no
    // room below.
    void showBelow(const QRect& anchor);
    static QPoint placement(const QRect& anchor, const QRect& available, const QSize& size);

    QWidget* content() const { return content_; }
    // Whether it still asks the server for the keyboard or the pointer it lacks: every 50 ms for a
    // few seconds after it opens, then every 200 ms for as long as another client holds the pointer.
    bool isWaitingForInput() const { return inputRetry_.isActive(); }
    // Whether it asks every 50 ms, as in those first seconds.
    bool isWaitingForInputQuickly() const;
    // How often it has asked since it opened without getting both.
    int refusedInputRequests() const { return inputAttempts_; }
    // How long those first seconds last: 5000 ms unless set (tests that hold the pointer set less).
    void setQuickRetryMSecs(int msecs);
    // Whether it took both itself: a list that gave up asking may hold neither.
    bool holdsInput() const { return holdsKeyboard_ && holdsPointer_; }

Q_SIGNALS:
    void shown();
    void closed();
    // The background was dragged this far from where the popover is: the list leaves it for a
    // window whose top left corner is at `topLeft`.
    void detachRequested(QPoint topLeft);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Takes what the pop-up does not hold yet; tried again until it holds both or closes, or, after
    // a few seconds, until another client no longer holds the pointer.
    void takeInput();
    // Hands a mouse event the pop-up holds to `target`, in its own coordinates.
    static void forward(const QMouseEvent& event, QWidget& target);

    QWidget* content_;
    std::optional<QPoint> dragStart_;
    // Where a press outside the list went: its moves and release follow it there.
    QPointer<QWidget> forwardTarget_;
    QTimer inputRetry_;
    bool holdsKeyboard_ = false;
    bool holdsPointer_ = false;
    // The server's last answer: another client holds the pointer (a drag in progress elsewhere).
    bool pointerHeldElsewhere_ = false;
    int inputAttempts_ = 0;
    int quickRetryAttempts_;
    std::unique_ptr<X11GrabbedFocusFilter> grabbedFocus_;
};

} // namespace vantory
