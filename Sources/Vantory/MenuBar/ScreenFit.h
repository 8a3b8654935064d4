#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

class QWidget;

namespace vantory {

// Keeps a top-level window inside the available area of its screen (without the panels): when it
// is shown or resized, and again when the window manager's frame arrives (only then is the frame's
// size known), the window moves in and, where the area is too small for it (a 1024×600 screen under
// a panel), shrinks towards its minimum size. Where the user moves it later is theirs.
class ScreenFit final : public QObject {
public:
    // Watches `window`, a top-level widget, which owns the fit.
    explicit ScreenFit(QWidget* window);

    // The client rectangle of a window whose client is at `client` with a frame of `frame` around
    // it, its frame moved inside `available` and its size cut to the room there, never below
    // `minimum` (then it keeps its top left corner inside).
    static QRect fitted(const QRect& client, const QMargins& frame, const QSize& minimum, const QRect& available);

    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins frameMargins() const;
    void checkFrame();

    QWidget* window_;
    QMargins fittedFrame_;
    bool fitting_ = false;
    // The frame's size comes with no event of its own: looked at for a while after each showing.
    QTimer frameWatch_;
    int frameChecksLeft_ = 0;
};

} // namespace vantory
