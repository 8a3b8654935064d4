/*
 * Chooses and draws the picture for a meeting platform. image decides between artwork and a glyph,
 * paint loads that SVG and draws it, and both the widget's paintEvent and the off-screen render go
 * through paint. Artwork is rendered directly, while glyphs take a detour through a layer where
 * they are tinted.
 */
#include "Vantory/Components/PlatformIcon.h"

#include "Vantory/Shell/DesktopAppearance.h"
#include "Vantory/Shell/VantoryTheme.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <mutex>

// The application's resources live in a static library: nothing references them until this runs.
static void initVantoryResources()
{
    // Q_INIT_RESOURCE can't be used inside a namespace, hence a global function. The flag makes
    // repeated calls from paint cheap.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(Vantory); });
}

namespace vantory {

namespace {

QString symbolPath(const char* name)
{
    return QStringLiteral(":/Vantory/Symbols/%1.svg").arg(QLatin1String(name));
}

} // namespace

QString PlatformIcon::defaultAssetFolder()
{
    return QStringLiteral(":/Vantory/PlatformIcons");
}

PlatformIcon::PlatformIcon(MeetingPlatform platform, QWidget* parent, QString assetFolder)
    : QWidget(parent),
      platform_(platform),
      assetFolder_(std::move(assetFolder))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The row or card around the icon says what the meeting is.
    setAccessibleName(QString());
    // update has several overloads; qOverload<>() picks the one without arguments. Repainting is
    // enough, as paintEvent looks the colour up afresh.
    connect(&DesktopAppearance::instance(), &DesktopAppearance::changed, this, qOverload<>(&QWidget::update));
}

void PlatformIcon::setPlatform(MeetingPlatform platform)
{
    if (platform == platform_)
        return;
    platform_ = platform;
    update();
}

PlatformIcon::Image PlatformIcon::image(MeetingPlatform platform, const QString& assetFolder)
{
    // A platform with an asset name is settled here, whether or not the file exists; paint checks
    // that.
    if (const std::optional<QString> asset = assetName(platform))
        return {assetFolder + u'/' + *asset + QStringLiteral(".svg"), false};
    switch (platform) {
    case MeetingPlatform::faceTime:
    case MeetingPlatform::phone:
        return {symbolPath("phone"), true};
    case MeetingPlatform::unknown:
        return {symbolPath("calendar"), true};
    default:
        return {symbolPath("video"), true};
    }
}

void PlatformIcon::paint(QPainter& painter, const QRectF& target, MeetingPlatform platform, const QColor& symbolColor,
                         const QString& assetFolder)
{
    // Has to run before the existence check below, or artwork in the resources would seem to be
    // missing.
    initVantoryResources();
    Image chosen = image(platform, assetFolder);
    if (!chosen.isSymbol && !QFile::exists(chosen.path))
        chosen = {symbolPath("video"), true};
    QSvgRenderer renderer(chosen.path);
    if (!renderer.isValid())
        return;
    // Scaled to fit, centred.
    QSizeF size = renderer.defaultSize();
    // A 24 by 12 drawing in a 16 by 16 target becomes 16 by 8, placed 4 below the top.
    size.scale(target.size(), Qt::KeepAspectRatio);
    const QRectF frame(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
    if (!chosen.isSymbol) {
        renderer.render(&painter, frame);
        return;
    }
    // A glyph keeps its shape and shading (alpha) and takes the colour given.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in physical pixels to stay sharp: a 16 by 16 frame at ratio 2 gets a 32 by 32 layer.
    // At least 1 by 1, because a painter can't work on an empty image.
    QImage layer((frame.size() * ratio).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn.
        QPainter glyph(&layer);
        renderer.render(&glyph, QRectF(QPointF(0, 0), layer.size()));
        glyph.setCompositionMode(QPainter::CompositionMode_SourceIn);
        glyph.fillRect(layer.rect(), symbolColor);
    }
    // Set only now, so that the rendering above works in raw pixels while drawImage shows the
    // layer at its logical size.
    layer.setDevicePixelRatio(ratio);
    painter.drawImage(frame.topLeft(), layer);
}

QImage PlatformIcon::render(MeetingPlatform platform, int size, qreal devicePixelRatio, const QColor& symbolColor,
                            const QString& assetFolder)
{
    QImage image(QSize(size, size) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is created, so that paint can use logical coordinates: size 16 at
    // ratio 2 is a 32-pixel image drawn as 16 by 16.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(0, 0, size, size), platform, symbolColor, assetFolder);
    return image;
}

void PlatformIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = VantoryTheme::standard().text.secondary.resolve(DesktopAppearance::instance().current());
    // Centres the 16-pixel square; in the hinted 18 by 16 frame it starts at x = 1, y = 0.
    const QRectF square(QPointF((width() - 16) / 2.0, (height() - 16) / 2.0), QSizeF(16, 16));
    paint(painter, square, platform_, secondary, assetFolder_);
}

} // namespace vantory
