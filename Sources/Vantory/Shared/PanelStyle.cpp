#include "Vantory/Shared/PanelStyle.h"

#include "Vantory/Shell/SchemePalette.h"

#include <QGuiApplication>

namespace vantory {

QPalette PanelStyle::palette(const QPalette& base) const
{
    return SchemePalette::make(base, appearance);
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
