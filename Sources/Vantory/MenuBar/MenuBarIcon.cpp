/*
 * Paints a small calendar page from shapes and text into square images. `renderPixels` turns a
 * pixel count into a scale for `render`, which opens a painter on a transparent image and hands it
 * to `draw`; that works out one Layout and passes it to the colour or the monochrome painting. A
 * template's tint is applied afterwards to the finished pixels, so the painting methods know
 * nothing of it. Coordinates are in units of `side`, and the image's device pixel ratio maps them
 * to real pixels.
 */
#include "Vantory/MenuBar/MenuBarIcon.h"

#include "Vantory/Shell/VantoryColors.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantory {

namespace {

QFont iconFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // Replaces the application font's own size, so a user's larger text setting cannot push the
    // texts out of the icon.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Centres the text's measured box (advance width, line height) in `rect`, without rounding.
void drawCentered(QPainter& painter, const QString& text, const QRectF& rect, const QFont& font)
{
    const QFontMetricsF metrics(font, painter.device());
    const qreal width = metrics.horizontalAdvance(text);
    const qreal x = rect.left() + (rect.width() - width) * 0.5;
    const qreal top = rect.top() + (rect.height() - metrics.height()) * 0.5;
    painter.setFont(font);
    // Drawing at a point places the baseline there, not the top of the text, hence the added
    // ascent.
    painter.drawText(QPointF(x, top + metrics.ascent()), text);
}

} // namespace

MenuBarIcon::Layout::Layout(const QRectF& bounds, bool showsWeekday) : bounds(bounds)
{
    const qreal header = std::round((showsWeekday ? 0.36 : 0.24) * bounds.height());
    headerRect = QRectF(bounds.left(), bounds.top(), bounds.width(), header);
    // Takes what the rounded band leaves, so the two meet without a gap: 18 - 6 = 12 with the
    // weekday, 18 - 4 = 14 without.
    bodyRect = QRectF(bounds.left(), bounds.top() + header, bounds.width(), bounds.height() - header);
    dayFontSize = showsWeekday ? 10 : 11;
}

MenuBarIcon::MenuBarIcon(QString weekday, QString day, MenuBarIconStyle style, bool showsWeekday)
    : weekday_(std::move(weekday)),
      day_(std::move(day)),
      style_(style),
      showsWeekday_(showsWeekday)
{
}

// Runs clockwise from the bottom left. Qt counts angles counter-clockwise from three o'clock, so
// 180 with a sweep of -90 goes from the left side to the top. The radius must not exceed the
// height or half the width; a 4-high band with radius 4 just fits, its straight sides shrinking to
// nothing.
QPainterPath MenuBarIcon::headerPath(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.moveTo(rect.bottomLeft());
    path.lineTo(rect.left(), rect.top() + radius);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(rect.right() - radius, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * radius, rect.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(rect.bottomRight());
    path.closeSubpath();
    return path;
}

QImage MenuBarIcon::render(qreal devicePixelRatio, std::optional<TemplateLook> tint) const
{
    const int pixels = int(std::lround(side * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that 18 units span the whole image: 36 pixels at 2, 22 at
    // 22/18.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        draw(painter, QRectF(0, 0, side, side));
        if (isTemplate() && tint) {
            // SourceIn keeps the alpha already drawn and replaces the colour, so smooth edges and
            // the weekday's cut-out survive the tinting.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(QRectF(0, 0, side, side), tint->ink);
            if (tint->onPage) {
                // Under the drawing, inside the outline; the weekday's cut-out shows the page too.
                painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::white);
                painter.drawRoundedRect(QRectF(0, 0, side, side).adjusted(0.625, 0.625, -0.625, -0.625), 3.375, 3.375);
            }
        }
    }
    return image;
}

QImage MenuBarIcon::renderPixels(int pixels, std::optional<TemplateLook> tint) const
{
    QImage image = render(pixels / side, tint);
    // Normally skipped, as 18 * (24 / 18) rounds back to 24; it guarantees the exact size should
    // rounding ever miss.
    if (image.width() != pixels)
        image = image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Plain pixels: hosts and icon sets take the size as it is.
    image.setDevicePixelRatio(1);
    return image;
}

QIcon MenuBarIcon::icon(std::optional<TemplateLook> tint) const
{
    QIcon icon;
    for (int pixels : {16, 18, 22, 24, 32, 36, 48})
        icon.addPixmap(QPixmap::fromImage(renderPixels(pixels, tint)));
    return icon;
}

void MenuBarIcon::draw(QPainter& painter, const QRectF& bounds) const
{
    const Layout layout(bounds, showsWeekday_);
    if (style_ == MenuBarIconStyle::monochrome)
        drawMonochrome(painter, layout);
    else
        drawColor(painter, layout);
}

void MenuBarIcon::drawColor(QPainter& painter, const Layout& layout) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(layout.bounds, 4, 4);
    // Resolved for the light appearance whatever the desktop uses, because the page beneath is
    // white in either case.
    painter.setBrush(VantoryColors::now().resolve(Appearance::standardLight()));
    painter.drawPath(headerPath(layout.headerRect, 4));

    if (showsWeekday_) {
        painter.setPen(Qt::white);
        drawCentered(painter, weekday_, layout.headerRect, iconFont(6, QFont::Bold));
    }
    painter.setPen(Qt::black);
    drawCentered(painter, day_, layout.bodyRect, iconFont(layout.dayFontSize, QFont::Bold));
}

void MenuBarIcon::drawMonochrome(QPainter& painter, const Layout& layout) const
{
    painter.setPen(QPen(Qt::black, 1.25));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 1.25 pen, so the stroke's outer edge lies on the bounds; the radius
    // shrinks alike, 4 - 0.625 = 3.375, to follow the band's corners.
    painter.drawRoundedRect(layout.bounds.adjusted(0.625, 0.625, -0.625, -0.625), 3.375, 3.375);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(headerPath(layout.headerRect, 4));

    if (showsWeekday_) {
        // Cut the weekday out of the band, so the panel shows through it.
        const QPainter::CompositionMode previous = painter.compositionMode();
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setPen(Qt::black);
        drawCentered(painter, weekday_, layout.headerRect, iconFont(6, QFont::Black));
        // Without this the day, drawn next, would erase instead of paint.
        painter.setCompositionMode(previous);
    }
    painter.setPen(Qt::black);
    drawCentered(painter, day_, layout.bodyRect, iconFont(layout.dayFontSize, QFont::Bold));
}

} // namespace vantory
