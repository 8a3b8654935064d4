#include "Vantory/Shared/PanelStyle.h"

#include <QGuiApplication>

namespace vantory {

QPalette PanelStyle::palette(const QPalette& base) const
{
    // A palette of the matching lightness is the desktop's own; keep it.
    if (Appearance::isDarkPalette(base) == appearance.isDark)
        return base;
    QPalette palette = base;
    const QColor window = appearance.windowBackground;
    const QColor text = appearance.label;
    const QColor button = appearance.isDark ? window.lighter(135) : window.darker(104);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, appearance.isDark ? window.lighter(120) : QColor(Qt::white));
        palette.setColor(group, QPalette::AlternateBase, button);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Light, button.lighter(130));
        palette.setColor(group, QPalette::Midlight, button.lighter(115));
        palette.setColor(group, QPalette::Mid, button.darker(130));
        palette.setColor(group, QPalette::Dark, button.darker(160));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
        palette.setColor(group, QPalette::ToolTipBase, window);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, appearance.secondaryLabel);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, appearance.tertiaryLabel);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, appearance.tertiaryLabel);
    palette.setColor(QPalette::Disabled, QPalette::Text, appearance.tertiaryLabel);
    palette.setColor(QPalette::Disabled, QPalette::Button, button);
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    return palette;
}

QFont PanelStyle::font(qreal pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // Point sizes are measured at 96 dots per inch on this platform's logical screens.
    font.setPointSizeF(pixelSize * 72.0 / 96.0);
    font.setWeight(weight);
    return font;
}

} // namespace vantory
