#pragma once

#include <QProxyStyle>

namespace vantory {

// The desktop's widget style with our check-box outline and input-box edge: Fusion strokes both in
// the window colour made 40% darker, which nearly vanishes on a dark window (and stays below 3:1 on
// a light one). They are drawn from the palette's own colours instead, in both schemes. Other
// styles draw their own outlines and are left alone.
class VantoryStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Wraps a new instance of the application's current style (the desktop's, or the one asked for).
    VantoryStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // The outline's colour under `palette`: most of the way from the window to the text colour.
    static QColor checkBoxOutline(const QPalette& palette);

private:
    bool isFusion() const;
    // An input box's edge, readable around it (Fusion's own fades into the window).
    void drawLineEditEdge(const QStyleOption* option, QPainter* painter) const;
};

} // namespace vantory
