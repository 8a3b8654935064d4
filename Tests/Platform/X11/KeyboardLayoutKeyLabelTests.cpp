#include "Platform/X11/KeyboardLayoutKeyLabel.h"
#include "Platform/X11/X11KeyPositions.h"
#include "SettingsCore/Shortcuts/ShortcutSyntax.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace vantory {
namespace {

TEST(X11KeyPositions, EveryShortcutKeyHasItsOwnPlace)
{
    QSet<QString> places;
    for (const QString& key : ShortcutSyntax::validKeys()) {
        const std::optional<QString> place = X11KeyPositions::xkbKeyName(key);
        ASSERT_TRUE(place) << key.toStdString();
        EXPECT_EQ(X11KeyPositions::key(*place), key);
        places.insert(*place);
    }
    EXPECT_EQ(places.size(), ShortcutSyntax::validKeys().size());
    EXPECT_EQ(X11KeyPositions::xkbKeyName(u"Q"), std::nullopt);
    EXPECT_EQ(X11KeyPositions::key(u"SPCE"), std::nullopt);
}

TEST(KeyboardLayoutKeyLabel, KeySymsReadAsTheirKeyCaps)
{
    const struct {
        quint32 keySym;
        std::optional<QString> label;
    } cases[] = {
        {XK_q, QStringLiteral("Q")},
        {XK_a, QStringLiteral("A")},
        {XK_7, QStringLiteral("7")},
        {XK_semicolon, QStringLiteral(";")},
        {XK_eacute, QStringLiteral("\u00C9")},
        {XK_Cyrillic_shorti, QStringLiteral("\u0419")},
        // The capital of ß takes two characters: the key keeps its own.
        {XK_ssharp, QStringLiteral("\u00DF")},
        // Dead keys show the accent they add.
        {XK_dead_circumflex, QStringLiteral("^")},
        {XK_dead_acute, QStringLiteral("\u00B4")},
        {XK_dead_diaeresis, QStringLiteral("\u00A8")},
        {XK_dead_grave, QStringLiteral("`")},
        // Blank and control keys, and keys that print nothing, fall back to the key name.
        {XK_space, std::nullopt},
        {XK_nobreakspace, std::nullopt},
        {XK_Tab, std::nullopt},
        {XK_Return, std::nullopt},
        {XK_Escape, std::nullopt},
        {XK_Shift_L, std::nullopt},
        {XK_F5, std::nullopt},
        {XK_dead_belowdot, std::nullopt},
        {0x1000200B /* U+200B zero width space */, std::nullopt},
        {XK_VoidSymbol, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyboardLayoutKeyLabel::labelForKeySym(c.keySym), c.label) << std::hex << c.keySym;
}

} // namespace
} // namespace vantory
