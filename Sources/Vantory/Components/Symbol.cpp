/*
 * Draws named SVG glyphs in a single colour. paint fetches a cached renderer, renders the shape
 * into a transparent layer, tints it and draws it centred in the target; icon calls paint to fill
 * pixmaps for a QIcon.
 */
#include "Vantory/Components/Symbol.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>
#include <mutex>

static void initPanelSymbols()
{
    // Kept outside the namespace because Q_INIT_RESOURCE requires it.
    static std::once_flag once;
    std::call_once(once, [] {
        Q_INIT_RESOURCE(PanelSymbols);
        Q_INIT_RESOURCE(Vantory); // the platform glyphs ("calendar", "video", "phone")
    });
}

namespace vantory::Symbol {

namespace {

// Parsed once per glyph; the panels draw the same few glyphs on every repaint. GUI thread only.
QSvgRenderer* renderer(QStringView name)
{
    // Must precede the first load: a renderer that failed to find its file stays in the cache as
    // invalid.
    initPanelSymbols();
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    const QString key = name.toString();
    auto it = renderers.find(key);
    if (it == renderers.end())
        it = renderers.insert(key, std::make_shared<QSvgRenderer>(QStringLiteral(":/Vantory/Symbols/%1.svg").arg(key)));
    // An unknown name yields null, and paint then draws nothing.
    return it.value()->isValid() ? it.value().get() : nullptr;
}

} // namespace

void paint(QPainter& painter, const QRectF& target, QStringView name, const QColor& color)
{
    QSvgRenderer* svg = renderer(name);
    if (!svg || target.isEmpty())
        return;
    QSizeF size = svg->defaultSize();
    size.scale(target.size(), Qt::KeepAspectRatio);
    const QRectF frame(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage layer((frame.size() * ratio).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter glyph(&layer);
        glyph.setRenderHint(QPainter::Antialiasing);
        svg->render(&glyph, QRectF(QPointF(0, 0), layer.size()));
        // From here on, painting keeps the alpha already in the layer and replaces only the
        // colour.
        glyph.setCompositionMode(QPainter::CompositionMode_SourceIn);
        glyph.fillRect(layer.rect(), color);
    }
    layer.setDevicePixelRatio(ratio);
    painter.drawImage(frame.topLeft(), layer);
}

QIcon icon(QStringView name, const QColor& color, int size)
{
    QIcon icon;
    // One pixmap for normal and one for high-density screens: size 16 gives 16 and 32 pixels, both
    // drawn in 16 by 16 coordinates.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, size, size), name, color);
        // Painting must be finished before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace vantory::Symbol
