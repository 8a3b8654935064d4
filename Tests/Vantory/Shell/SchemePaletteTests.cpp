#include "Vantory/Shell/SchemePalette.h"

#include "Vantory/Shell/ReadableColor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>

#include <functional>

namespace vantory {
namespace {

// A dark palette as a dark desktop colour scheme gives Qt.
QPalette darkDesktopPalette()
{
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(49, 54, 59));
    palette.setColor(QPalette::WindowText, QColor(239, 240, 241));
    palette.setColor(QPalette::Base, QColor(35, 38, 41));
    palette.setColor(QPalette::Text, QColor(239, 240, 241));
    palette.setColor(QPalette::Button, QColor(49, 54, 59));
    palette.setColor(QPalette::ButtonText, QColor(239, 240, 241));
    palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
    palette.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    return palette;
}

struct SchemeCase {
    const char* name;
    bool desktopDark;
    bool dark;
};

struct TextCase {
    const char* name;
    std::function<QColor(const QPalette&)> color;
};

// Error, warning and accent texts stand on the window and on button faces, which a style draws
// from the button colour itself up to half again lighter: each reads at 4.5:1 on all of them, in
// each scheme, whether the desktop's palette is kept or one of the scheme's is made.
TEST(SchemePaletteTest, TextColoursReadOnTheWindowAndEveryButtonFace)
{
    const QList<SchemeCase> schemes{{"light desktop, light", false, false},
                                    {"light desktop, dark", false, true},
                                    {"dark desktop, light", true, false},
                                    {"dark desktop, dark", true, true}};
    const QList<TextCase> texts{{"error", &SchemePalette::errorText},
                                {"warning", &SchemePalette::warningText},
                                {"accent", &SchemePalette::accentText}};
    for (const SchemeCase& scheme : schemes) {
        const QPalette desktop = scheme.desktopDark ? darkDesktopPalette() : QApplication::style()->standardPalette();
        const QPalette palette = SchemePalette::make(desktop, Appearance::fromPalette(desktop, scheme.dark));
        const QColor button = palette.color(QPalette::Button);
        const QList<std::pair<const char*, QColor>> backgrounds{
            {"window", palette.color(QPalette::Window)}, {"button", button}, {"lit button", button.lighter(150)}};
        for (const TextCase& text : texts) {
            const QColor color = text.color(palette);
            for (const auto& [where, background] : backgrounds)
                EXPECT_GE(ReadableColor::contrast(color, background), ReadableColor::textRatio)
                    << scheme.name << ": " << text.name << " " << color.name().toStdString() << " on the " << where
                    << " " << background.name().toStdString();
        }
    }
}

// The outline of a box of the application's own shows at 3:1 on the window and on the base colour
// (a box filled with the group's colour has nothing else to show where it ends), in each scheme.
TEST(SchemePaletteTest, EdgesShowOnTheWindowAndTheBase)
{
    const QList<SchemeCase> schemes{{"light desktop, light", false, false},
                                    {"light desktop, dark", false, true},
                                    {"dark desktop, light", true, false},
                                    {"dark desktop, dark", true, true}};
    for (const SchemeCase& scheme : schemes) {
        const QPalette desktop = scheme.desktopDark ? darkDesktopPalette() : QApplication::style()->standardPalette();
        const QPalette palette = SchemePalette::make(desktop, Appearance::fromPalette(desktop, scheme.dark));
        const QColor edge = SchemePalette::edge(palette);
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
            EXPECT_GE(ReadableColor::contrast(edge, palette.color(role)), ReadableColor::graphicRatio)
                << scheme.name << ": " << edge.name().toStdString() << " on "
                << palette.color(role).name().toStdString();
    }
}

} // namespace
} // namespace vantory
