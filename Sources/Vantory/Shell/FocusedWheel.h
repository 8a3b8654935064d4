#pragma once

#include <QObject>

class QWidget;

namespace vantory {

// The wheel changes a value control (a drop-down, a spin box, a date or time edit, a slider) only
// once the user picked it: while it has the keyboard focus, from a click or the keyboard. Over any
// other it changes nothing and goes on to what lies behind, so a page scrolls past its controls as
// it does past the settings' steppers. Qt's own controls take the focus from the wheel and change
// at once: one notch over a drop-down while scrolling a page picked another value and saved it.
// The style applies it to each control as the control is polished, so controls made later (rows
// added to a pane) follow it too. GUI thread only.
class FocusedWheel : public QObject {
    Q_OBJECT

public:
    explicit FocusedWheel(QObject* parent = nullptr);

    // A control whose value Qt lets the wheel change; a scroll bar scrolls, which is no value.
    static bool isValueControl(const QWidget* widget);

    // The rule for `widget` when it is a value control; other widgets are left alone.
    void take(QWidget* widget);
    // Undoes `take`, as when another style takes over.
    void release(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vantory
