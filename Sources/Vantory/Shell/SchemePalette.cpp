#include "Vantory/Shell/SchemePalette.h"

#include "Vantory/Shell/ReadableColor.h"

namespace vantory::SchemePalette {

namespace {

bool isDarkWindow(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// Placeholders and the captions drawn in their role at 4.5:1 on the window and in fields: Qt's own
// half-transparent text falls just short on a light palette. A palette whose colour reads is kept.
void makePlaceholdersReadable(QPalette& palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QColor color = palette.color(group, QPalette::PlaceholderText);
        const QColor window = palette.color(group, QPalette::Window);
        const QColor base = palette.color(group, QPalette::Base);
        if (ReadableColor::contrast(color, window) >= 4.5 && ReadableColor::contrast(color, base) >= 4.5)
            continue;
        color = palette.color(group, QPalette::Text);
        const float opaque = float(color.alphaF());
        for (float alpha = 0.5f; alpha < 1.0f; alpha += 0.05f) {
            color.setAlphaF(alpha * opaque);
            if (ReadableColor::contrast(color, window) >= 4.5 && ReadableColor::contrast(color, base) >= 4.5)
                break;
        }
        palette.setColor(group, QPalette::PlaceholderText, color);
    }
}

// Selected entries (the sidebar, drop-down lists, a card's Join) at 4.5:1 too: white on Qt's own
// mid blue falls short. The highlight is deepened (or lightened under dark text) until it reads.
void makeHighlightReadable(QPalette& palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor highlight = palette.color(group, QPalette::Highlight);
        const QColor readable = ReadableColor::on(highlight, {palette.color(group, QPalette::HighlightedText)});
        if (readable != highlight)
            palette.setColor(group, QPalette::Highlight, readable);
    }
}

} // namespace

QList<QColor> buttonFaces(const QPalette& palette)
{
    const QColor button = palette.color(QPalette::Button);
    return {button, button.lighter(150)};
}

// `color` at the lightness nearest its own that reads at 4.5:1 on the palette's window and on every
// button face.
static QColor readableOn(const QPalette& palette, const QColor& color)
{
    return ReadableColor::on(color, QList<QColor>{palette.color(QPalette::Window)} + buttonFaces(palette));
}

QColor errorText(const QPalette& palette)
{
    return readableOn(palette, isDarkWindow(palette) ? QColor(255, 120, 110) : QColor(185, 28, 22));
}

QColor warningText(const QPalette& palette)
{
    return readableOn(palette, isDarkWindow(palette) ? QColor(255, 159, 10) : QColor(150, 78, 0));
}

QColor accentText(const QPalette& palette)
{
    QColor accent = palette.color(QPalette::Highlight);
    accent.setAlpha(255);
    return readableOn(palette, accent);
}

QColor edge(const QPalette& palette)
{
    return ReadableColor::on(palette.color(QPalette::Mid),
                             {palette.color(QPalette::Window), palette.color(QPalette::Base)},
                             ReadableColor::graphicRatio);
}

QPalette make(const QPalette& desktop, const Appearance& appearance)
{
    QPalette palette = desktop;
    // A palette of the matching lightness is the desktop's own; keep it.
    if (Appearance::isDarkPalette(desktop) == appearance.isDark) {
        makePlaceholdersReadable(palette);
        makeHighlightReadable(palette);
        return palette;
    }
    const QColor window = appearance.windowBackground;
    const QColor text = appearance.label;
    const QColor button = appearance.isDark ? window.lighter(135) : window.darker(104);
    // Links in the light palette's blue read poorly on a dark window, and the reverse.
    const QColor link = appearance.isDark ? QColor(90, 160, 255) : QColor(0, 90, 200);
    const QColor visitedLink = appearance.isDark ? QColor(190, 140, 255) : QColor(120, 40, 170);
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
        palette.setColor(group, QPalette::Link, link);
        palette.setColor(group, QPalette::LinkVisited, visitedLink);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, appearance.tertiaryLabel);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, appearance.tertiaryLabel);
    palette.setColor(QPalette::Disabled, QPalette::Text, appearance.tertiaryLabel);
    palette.setColor(QPalette::Disabled, QPalette::Button, button);
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    palette.setColor(QPalette::Disabled, QPalette::Base, appearance.isDark ? window.lighter(120) : QColor(Qt::white));
    makePlaceholdersReadable(palette);
    makeHighlightReadable(palette);
    return palette;
}

} // namespace vantory::SchemePalette
