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
// a panel), shrinks towards its minimum size. Where the user moves it later is theirs, unless the
// window keeps its controls on the screen wherever it is moved (`Moves::keptOnScreen`).
class ScreenFit final : public QObject {
public:
    enum class Moves {
        // Where the user moves the window is theirs, off the screen too.
        theUsers,
        // Once a move stops, it is fitted where it stands: shrunk from below to the room under its
        // top, then moved in as far as its minimum size needs.
        keptOnScreen,
    };

    // Watches `window`, a top-level widget, which owns the fit.
    explicit ScreenFit(QWidget* window, Moves moves = Moves::theUsers);

    // The client rectangle of a window whose client is at `client` with a frame of `frame` around
    // it, its frame moved inside `available` and its size cut to the room there, never below
    // `minimum` (then it keeps its top left corner inside).
    static QRect fitted(const QRect& client, const QMargins& frame, const QSize& minimum, const QRect& available);
    // As `fitted`, but where the window stands: its height cut first to the room below its top, never
    // below `minimum`, so that it moves up only as far as its minimum size needs.
    static QRect fittedInPlace(const QRect& client, const QMargins& frame, const QSize& minimum,
                               const QRect& available);

    void fit();
    void fitInPlace();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins frameMargins() const;
    void checkFrame();
    void fitAfterMove();

    using Rule = QRect (*)(const QRect& client, const QMargins& frame, const QSize& minimum, const QRect& available);
    void fitBy(Rule rule);

    QWidget* window_;
    const Moves moves_;
    QMargins fittedFrame_;
    bool fitting_ = false;
    // A move is fitted once it ended: the window stood still for a moment, and the window manager
    // let go of the pointer it moves the window with.
    QTimer moveSettled_;
    int moveChecksLeft_ = 0;
    // The frame's size comes with no event of its own: looked at for a while after each showing.
    QTimer frameWatch_;
    int frameChecksLeft_ = 0;
};

} // namespace vantory
