#pragma once

#include "Vantory/Shell/Appearance.h"
#include "Vantory/Shell/ThemeColor.h"
#include "Vantory/Shell/VantoryTheme.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace vantory {

// What the panels draw with: the theme and the appearance its colours resolve against. Views get
// one from their creator, so they draw the same way on screen, in tests and in screenshots.
struct PanelStyle {
    VantoryTheme theme = VantoryTheme::standard();
    Appearance appearance = Appearance::standardLight();

    bool isDark() const { return appearance.isDark; }
    QColor color(const ThemeColor& color) const { return color.resolve(appearance); }
    // The colour with its opacity multiplied by `factor` (a colour already at 0.5 and a factor of
    // 0.2 give 0.1), as the panels tint with fractions of their colours.
    QColor color(const ThemeColor& color, qreal factor) const { return withOpacity(color.resolve(appearance), factor); }

    static QColor withOpacity(QColor color, qreal factor)
    {
        color.setAlphaF(float(qBound(0.0, color.alphaF() * factor, 1.0)));
        return color;
    }

    // A palette for the standard controls inside a panel (buttons, menus, labels), so they match
    // the appearance the panel is drawn in.
    QPalette palette(const QPalette& base) const;

    // The desktop's font at a size given in device-independent pixels (the panels' sizes are
    // measured like every other length, not in typographic points) and a weight.
    static QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);
};

} // namespace vantory
