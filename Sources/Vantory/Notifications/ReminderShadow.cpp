/*
 * Paints a soft shadow by blurring a rounded shape's alpha, tinting the result and keeping the
 * image for later repaints. On a cache miss, paint has blurredShape draw the shape with room
 * around it, run boxBlur over rows and columns three times, and colour it. Offset and strength are
 * applied only when drawing, so shadows that differ in just these share one image. The cache is
 * one static object without a lock, so calls must stay on one thread.
 */
#include "Vantory/Notifications/ReminderShadow.h"

#include <QCache>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace vantory::ReminderShadow {

namespace {

// One pass of a box blur of `radius` over the alpha channel, along rows (or columns).
void boxBlur(QImage& image, int radius, bool horizontal)
{
    const int width = image.width(), height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // The line is overwritten in place while the window still needs the old values behind it, so
    // they are read from this copy.
    std::vector<int> source(length);
    for (int line = 0; line < lines; ++line) {
        auto alpha = [&](int i) -> uchar& {
            return horizontal ? image.scanLine(line)[i * 4 + 3] : image.scanLine(i)[line * 4 + 3];
        };
        for (int i = 0; i < length; ++i)
            source[i] = alpha(i);
        // The sum slides along the line, adding the entering value and dropping the leaving one,
        // so the cost per pixel does not grow with the radius. Places outside the line count as 0.
        // With radius 1, the values 0 0 255 0 0 become 0 85 85 85 0.
        int sum = 0;
        const int window = 2 * radius + 1;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? source[i] : 0;
        for (int i = 0; i < length; ++i) {
            alpha(i) = uchar(sum / window);
            const int out = i - radius, in = i + radius + 1;
            sum += (in < length ? source[in] : 0) - (out >= 0 ? source[out] : 0);
        }
    }
}

// The shape in `color` (opaque) blurred; the colour's alpha is applied when drawn.
QImage blurredShape(QSize size, qreal cornerRadius, qreal blurRadius, qreal ratio, QColor color)
{
    // Room for the blur to spread on each side: a blur radius of 10 gives 20. paint computes the
    // same margin to place the image, so both must change together.
    const int margin = int(std::ceil(blurRadius * 2));
    // The format is not premultiplied, so boxBlur can change alpha alone and leave the colour
    // bytes valid.
    QImage image((QSizeF(size.width() + 2 * margin, size.height() + 2 * margin) * ratio).toSize(),
                 QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before boxBlur writes to the pixels directly.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(margin, margin, size.width(), size.height()), cornerRadius, cornerRadius);
    }
    // Three box passes come close to a Gaussian whose spread is half the blur radius.
    const qreal sigma = blurRadius / 2 * ratio;
    // Solves for the box radius at which three passes have the variance sigma squared. A blur
    // radius of 10 at ratio 1 gives sigma 5 and a box of 5, so the passes reach 15 pixels, within
    // the margin of 20. The minimum of 1 keeps a slight blur even for tiny radii.
    const int box = std::max(1, int(std::round((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(image, box, true);
        boxBlur(image, box, false);
    }
    color.setAlpha(255);
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&tinted);
        // SourceIn keeps the blurred alpha and replaces the black with the colour.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), color);
    }
    tinted.setDevicePixelRatio(ratio);
    return tinted;
}

} // namespace

void paint(QPainter& painter, const QRectF& shape, qreal cornerRadius, qreal blurRadius, QPointF offset,
           const QColor& color)
{
    if (shape.isEmpty() || color.alpha() == 0)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize size = shape.size().toSize();
    static QCache<QString, QImage> cache(16);
    // Everything that shapes the pixels must be in the key. color.rgb() leaves out the alpha,
    // which is applied as opacity below.
    const QString key = QStringLiteral("%1x%2/%3/%4@%5/%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(cornerRadius)
                            .arg(blurRadius)
                            .arg(ratio)
                            .arg(color.rgb());
    QImage* image = cache.object(key);
    if (!image) {
        image = new QImage(blurredShape(size, cornerRadius, blurRadius, ratio, color));
        // The cache takes ownership. Each image costs 1 of 16, so the insert may evict older
        // images but not this one, and the pointer stays valid for the draw.
        cache.insert(key, image);
    }
    const int margin = int(std::ceil(blurRadius * 2));
    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    // Dividing by the ratio turns device pixels back into the painter's units, and the margin is
    // taken off so the shape inside the image lands on the offset position.
    const QRectF target(shape.topLeft() + offset - QPointF(margin, margin), QSizeF(image->size()) / ratio);
    painter.drawImage(target, *image);
    painter.restore();
}

} // namespace vantory::ReminderShadow
