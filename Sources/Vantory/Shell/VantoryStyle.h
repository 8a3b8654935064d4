#pragma once

#include <QPointer>
#include <QProxyStyle>

namespace vantory {

class FocusRing;
class FocusedWheel;

// The desktop's widget style with our check-box outline and input-box edge: Fusion strokes both in
// the window colour made 40% darker, which nearly vanishes on a dark window (and stays below 3:1 on
// a light one). They are drawn from the palette's own colours instead, in both schemes. Other
// styles draw their own outlines and are left alone. It also draws the ring that shows which
// control has the keyboard focus, and lets the wheel change only a control that has it
// (FocusedWheel).
class VantoryStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Wraps a new instance of the application's current style (the desktop's, or the one asked for).
    VantoryStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // The outline's colour under `palette`: most of the way from the window to the text colour.
    static QColor checkBoxOutline(const QPalette& palette);

    // Keyboard focus: a ring around the focused control (FocusRing), drawn here in the palette's
    // accent at 3:1 against the window, a group's base and a button face, in both schemes.
    void polish(QApplication* application) override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    void unpolish(QApplication* application) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::unpolish;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    static QColor focusRing(const QPalette& palette);

    // A menu's section heading gets the width an entry of its text would.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

private:
    bool isFusion() const;
    // An input box's edge, readable around it (Fusion's own fades into the window), in the focus
    // ring's accent while the box has the focus.
    void drawLineEditEdge(const QStyleOption* option, QPainter* painter) const;

    QPointer<FocusRing> focusRing_;
    FocusedWheel* focusedWheel_;
};

} // namespace vantory
