#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

namespace vantory {

// The ring around the control that has the keyboard focus, once the focus came by the keyboard (Tab,
// Backtab, a mnemonic) and until the pointer takes over: one frame for every control, stock or our
// own, drawn by the style (VantoryStyle, CE_FocusFrame) outside the control, where it reads against
// what surrounds it. Controls that show the focus their own way (the desktop style's highlighted
// outline, a text caret) keep it; the ring is what every one of them has in common. A control whose
// outside is another's edge draws the ring inside itself instead (`letDrawOwnRing`). When a control
// with the focus is disabled or hidden, Qt hands the focus on to the next one as a Tab would: the ring
// goes with it only if it was shown, so that a clicked button that disables itself shows none. GUI
// thread only.
class FocusRing : public QObject {
    Q_OBJECT

public:
    explicit FocusRing(QObject* parent = nullptr);
    ~FocusRing() override;

    // The control the ring is around now; none while the focus came by the pointer or is nowhere.
    QWidget* widget() const;

    // A control that draws the ring itself, inside its own bounds, where the frame around it would
    // lie on another's (the settings' sidebar, whose edge is the page's): the frame leaves it out and,
    // while the ring is on it, `showsOwnRing` says so and the control is repainted.
    static void letDrawOwnRing(QWidget* widget);
    static bool drawsOwnRing(const QWidget* widget);
    static bool showsOwnRing(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A focus Qt is handing on from a control it disabled or hid, until the next control takes it.
    enum class HandOff { none, withRing, withoutRing };

    void follow(QWidget* widget);

    HandOff handOff_ = HandOff::none;
    QPointer<QFocusFrame> frame_;
    QPointer<QWidget> widget_;
};

} // namespace vantory
