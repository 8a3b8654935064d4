/*
 * Paints a capsule with a blurred shadow and moves it between hidden and shown by one value,
 * `presence_`. `setPresent` records the wanted state and starts the animation; each step stores
 * `presence_` and asks for a repaint, and `paintEvent` turns it into opacity and scale. The widget
 * is larger than the capsule to hold the shadow, so painting, hit testing and the shadow all take
 * the capsule's place from `capsuleRect`. The blurred shadow is kept as an image between paints.
 */
#include "Vantory/MenuBar/SnapToNowButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantory {

namespace {

constexpr qreal capsuleMinimumWidth = 58;
constexpr qreal capsuleMinimumHeight = 38;
constexpr qreal shadowRadius = 18;
constexpr qreal shadowOffsetY = 8;
constexpr int presenceMSecs = 160;

// Measuring and painting both use this font, so the capsule's width fits the text drawn.
QFont labelFont()
{
    return PanelStyle::font(14, QFont::Bold);
}

const QString& label()
{
    static const QString text = QStringLiteral("Now");
    return text;
}

// Three passes of a box blur approximate a Gaussian; only the alpha channel matters here.
void blurAlpha(QImage& image, int radius)
{
    const int w = image.width(), h = image.height();
    std::vector<int> alpha(size_t(w) * h), scratch(alpha.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(image.pixel(x, y));
    // Three passes of a third each spread the alpha by at most `radius`: 18 gives 6 per pass, 18
    // in all, which is the room the widget leaves around the shadow.
    const int r = std::max(1, radius / 3);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum = 0, count = 0;
                for (int k = std::max(0, x - r); k <= std::min(w - 1, x + r); ++k, ++count)
                    sum += alpha[size_t(y) * w + k];
                // Near an edge the window is cut, so the sum is divided by the pixels really read:
                // with `r` 6, the first column averages 7 of them, not 13.
                scratch[size_t(y) * w + x] = sum / count;
            }
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum = 0, count = 0;
                for (int k = std::max(0, y - r); k <= std::min(h - 1, y + r); ++k, ++count)
                    sum += scratch[size_t(k) * w + x];
                alpha[size_t(y) * w + x] = sum / count;
            }
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, alpha[size_t(y) * w + x]));
}

} // namespace

SnapToNowButton::SnapToNowButton(const PanelStyle* style, QWidget* parent) : QAbstractButton(parent), style_(style)
{
    setToolTip(QStringLiteral("Snap back to now"));
    setAccessibleName(label());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    presenceAnimation_.setDuration(presenceMSecs);
    presenceAnimation_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&presenceAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        presence_ = value.toReal();
        update();
    });
    // Only a finished disappearance hides the widget; hiding earlier would cut the fade short.
    connect(&presenceAnimation_, &QVariantAnimation::finished, this, [this] {
        if (!present_)
            hide();
    });
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
    resize(sizeHint());
    hide();
}

QSizeF SnapToNowButton::capsuleSize() const
{
    const QFontMetricsF metrics(labelFont());
    return {std::max(capsuleMinimumWidth, metrics.horizontalAdvance(label()) + 4),
            std::max(capsuleMinimumHeight, metrics.height())};
}

// With the capsule at its minimum this is 94 by 82: 18 on each side, and 8 more below for the
// shifted shadow.
QSize SnapToNowButton::sizeHint() const
{
    const QSizeF capsule = capsuleSize();
    return {int(std::ceil(capsule.width() + 2 * shadowRadius)),
            int(std::ceil(capsule.height() + 2 * shadowRadius + shadowOffsetY))};
}

qreal SnapToNowButton::shadowBottomMargin()
{
    return shadowRadius + shadowOffsetY;
}

QRectF SnapToNowButton::capsuleRect() const
{
    const QSizeF capsule = capsuleSize();
    return QRectF(QPointF((width() - capsule.width()) / 2, shadowRadius), capsule);
}

void SnapToNowButton::setPresent(bool present, bool animated)
{
    // Repeating the same state lets a running animation go on, but an unanimated call during one
    // still jumps to its end.
    if (present == present_ && (animated || presenceAnimation_.state() != QAbstractAnimation::Running))
        return;
    present_ = present;
    presenceAnimation_.stop();
    if (present)
        show();
    if (!animated) {
        presence_ = present ? 1 : 0;
        setVisible(present);
        update();
        return;
    }
    // Starting from the current value lets a reversal halfway go on from there without a jump.
    presenceAnimation_.setStartValue(presence_);
    presenceAnimation_.setEndValue(present ? 1.0 : 0.0);
    presenceAnimation_.start();
}

// Clicks on the shadow or outside the rounded ends do not count.
bool SnapToNowButton::hitButton(const QPoint& pos) const
{
    const QRectF capsule = capsuleRect();
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    return path.contains(QPointF(pos));
}

const QImage& SnapToNowButton::shadow()
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // Blurring is costly, so it is repeated only when the pixel size or the scale changes.
    if (shadow_.size() == pixels && qFuzzyCompare(shadow_.devicePixelRatioF(), dpr))
        return shadow_;
    shadow_ = QImage(pixels, QImage::Format_ARGB32);
    shadow_.fill(Qt::transparent);
    {
        QPainter painter(&shadow_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(dpr, dpr);
        const QRectF capsule = capsuleRect().translated(0, shadowOffsetY);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
    blurAlpha(shadow_, int(shadowRadius * dpr));
    // Set only now: the painter above was scaled by hand and would otherwise scale twice.
    shadow_.setDevicePixelRatio(dpr);
    return shadow_;
}

void SnapToNowButton::paintEvent(QPaintEvent*)
{
    if (presence_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    // Appearing and going: from 0.92 of the size, fading; pressed: 0.96.
    const qreal scale = (0.92 + 0.08 * presence_) * (isDown() ? 0.96 : 1.0);
    painter.setOpacity(presence_);
    // Moving the centre to the origin and back makes the capsule shrink around its middle.
    painter.translate(capsule.center());
    painter.scale(scale, scale);
    painter.translate(-capsule.center());

    const VantoryTheme& theme = style_->theme;
    painter.save();
    // `setOpacity` replaces the earlier value, so `presence_` is multiplied in again. Of the
    // theme's shadow colour only the alpha counts, as the image is black.
    painter.setOpacity(presence_ * style_->color(theme.surface.overlayShadow).alphaF());
    painter.drawImage(QPointF(0, 0), shadow());
    painter.restore();

    const qreal radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(style_->color(theme.surface.overlayStrong));
    painter.drawRoundedRect(capsule, radius, radius);
    painter.setPen(QPen(style_->color(theme.surface.overlayStroke), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards keeps the one-pixel stroke inside the filled capsule.
    painter.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    painter.setFont(labelFont());
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.92f));
    painter.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, label());
}

} // namespace vantory
