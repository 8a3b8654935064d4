/*
 * Tests how shortcut text is read, judged, stored and displayed. Typed text goes through parse and
 * validate, which must agree and which keep the modifiers in the order written; storedText goes
 * the other way, from a set of modifiers and a key to one fixed spelling, and displaySymbols turns
 * either form into key caps. Several tests share the rule that a shortcut needs a modifier other
 * than Shift. The texts that come out of storedText must survive parsing unchanged, which ties the
 * two directions together.
 */
#include "SettingsCore/Shortcuts/ShortcutSyntax.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vantory;

namespace {

constexpr auto command = ShortcutModifier::command;
constexpr auto control = ShortcutModifier::control;
constexpr auto option = ShortcutModifier::option;
constexpr auto shift = ShortcutModifier::shift;

// The tests compare whole messages, so a change of wording in ShortcutSyntax has to be repeated in
// these constants.
const QString enterReason = QStringLiteral("Enter a shortcut like cmd+shift+o");
const QString keyReason = QStringLiteral("Use a single letter, number, or supported punctuation key");
const QString modifierReason = QStringLiteral("Add at least one modifier");
const QString shiftReason = QStringLiteral("Add Command, Control or Option; Shift alone is not enough");

// One text with the result expected from both parse and validate; message holds the reason when
// components is empty and the "Registered as" text otherwise.
struct TextCase {
    QString text;
    std::optional<ShortcutComponents> components; // nothing: invalid
    QString message;
};

// Takes the modifiers as a list because their order counts when two ShortcutComponents are
// compared.
ShortcutComponents components(QList<ShortcutModifier> modifiers, const char* key)
{
    return {std::move(modifiers), QString::fromUtf8(key)};
}

} // namespace

TEST(ShortcutSyntaxTests, ParseAndValidateAgreeOnEveryText)
{
    // Text is split at plus signs and empty parts are dropped, with the last part taken as the
    // key. So "++cmd++=++" leaves "cmd" and "=" and is usable, while "cmd++" leaves only "cmd",
    // which is then judged as a key and refused. The modifier symbols need no plus sign between
    // them, and repeated aliases such as "cmd+command" collapse into one modifier.
    const QList<TextCase> cases{
        // Nothing to read.
        {QString(), std::nullopt, enterReason},
        {QStringLiteral("+"), std::nullopt, enterReason},
        {QStringLiteral(" + +\t+ \n"), std::nullopt, enterReason},
        // The key is judged first, so a bad key hides a bad modifier.
        {QStringLiteral("cmd+f1"), std::nullopt, keyReason},
        {QStringLiteral("cmd+space"), std::nullopt, keyReason},
        {QStringLiteral("hyper+f1"), std::nullopt, keyReason},
        {QStringLiteral("cmd+o+shift"), std::nullopt, keyReason},
        {QStringLiteral("cmd++"), std::nullopt, keyReason},
        {QStringLiteral("cmd+\u00f6"), std::nullopt, keyReason},
        {QStringLiteral("cmd+shift+oo"), std::nullopt, keyReason},
        // The first part that is no alias, as normalised.
        {QStringLiteral("hyper+cmd+o"), std::nullopt, QStringLiteral("Unknown modifier: hyper")},
        {QStringLiteral("Hyper + Meta + o"), std::nullopt, QStringLiteral("Unknown modifier: hyper")},
        {QStringLiteral("cmd+super+o"), std::nullopt, QStringLiteral("Unknown modifier: super")},
        {QStringLiteral("o"), std::nullopt, modifierReason},
        {QStringLiteral("  O + "), std::nullopt, modifierReason},
        {QStringLiteral("shift+o"), std::nullopt, shiftReason},
        {QStringLiteral("shift+shift+o"), std::nullopt, shiftReason},
        {QStringLiteral("\u21E7O"), std::nullopt, shiftReason},
        // Usable texts keep the modifiers in the order written, each once.
        {QStringLiteral("cmd+shift+o"), components({command, shift}, "o"), QStringLiteral("Registered as cmd+shift+o")},
        {QStringLiteral("  CMD + Shift + O  "), components({command, shift}, "o"),
         QStringLiteral("Registered as cmd+shift+o")},
        {QStringLiteral("shift+cmd+o"), components({shift, command}, "o"), QStringLiteral("Registered as shift+cmd+o")},
        {QStringLiteral("\u2318\u21E7O"), components({command, shift}, "o"),
         QStringLiteral("Registered as cmd+shift+o")},
        {QStringLiteral("\u2318O"), components({command}, "o"), QStringLiteral("Registered as cmd+o")},
        {QStringLiteral("\u2303\u2325k"), components({control, option}, "k"),
         QStringLiteral("Registered as ctrl+option+k")},
        {QStringLiteral("cmd+command+o"), components({command}, "o"), QStringLiteral("Registered as cmd+o")},
        {QStringLiteral("alt+cmd+1"), components({option, command}, "1"), QStringLiteral("Registered as option+cmd+1")},
        {QStringLiteral("Opt+Control+ctrl+Alt+\\"), components({option, control}, "\\"),
         QStringLiteral("Registered as option+ctrl+\\")},
        {QStringLiteral("shift+ctrl+`"), components({shift, control}, "`"),
         QStringLiteral("Registered as shift+ctrl+`")},
        {QStringLiteral("cmd+ \n +\t;"), components({command}, ";"), QStringLiteral("Registered as cmd+;")},
        {QStringLiteral("++cmd++=++"), components({command}, "="), QStringLiteral("Registered as cmd+=")},
    };

    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ShortcutValidation validation = ShortcutSyntax::validate(c.text);
        EXPECT_EQ(validation.isValid(), c.components.has_value());
        EXPECT_EQ(validation.components(), c.components);
        EXPECT_EQ(validation.message(), c.message);
        EXPECT_EQ(ShortcutSyntax::parse(c.text), c.components);
        if (c.components) {
            // A valid result is fully determined by its components, so the message must be derived
            // from them and not from the typed text: "  CMD + Shift + O  " reports cmd+shift+o.
            EXPECT_EQ(validation, ShortcutValidation::valid(*c.components));
            EXPECT_EQ(validation.reason(), std::nullopt);
        } else {
            EXPECT_EQ(validation, ShortcutValidation::invalid(c.message));
        }
    }
}

// Two texts for the same keys parse to unequal components, so comparing components does not tell
// whether two shortcuts clash on the keyboard; text built by storedText has just one order.
TEST(ShortcutSyntaxTests, ComponentsCountModifierOrderButTheRecorderWritesOneSpelling)
{
    const auto written = ShortcutSyntax::parse(QStringLiteral("cmd+shift+o"));
    const auto reversed = ShortcutSyntax::parse(QStringLiteral("shift+cmd+o"));
    ASSERT_TRUE(written && reversed);
    EXPECT_NE(*written, *reversed);
    EXPECT_EQ(ShortcutSyntax::storedText({shift, command}, u"o"), QStringLiteral("cmd+shift+o"));
}

TEST(ShortcutSyntaxTests, StoredTextIsCanonicalOrNothing)
{
    // The modifiers are a set and carry no order, so the order in the expected text can come only
    // from storedText itself.
    struct Case {
        QSet<ShortcutModifier> modifiers;
        QString key;
        std::optional<QString> expected;
    };
    // The key is lower-cased before it is checked, so "K" is stored as "k". A plus sign is refused
    // as a key, since it separates the parts and could not be read back.
    const QList<Case> cases{
        {{shift, option, control, command}, QStringLiteral("K"), QStringLiteral("cmd+ctrl+option+shift+k")},
        {{shift, command}, QStringLiteral("o"), QStringLiteral("cmd+shift+o")},
        {{option, control}, QStringLiteral("/"), QStringLiteral("ctrl+option+/")},
        {{shift}, QStringLiteral("o"), std::nullopt},
        {{}, QStringLiteral("o"), std::nullopt},
        {{command}, QStringLiteral("f1"), std::nullopt},
        {{command}, QString(), std::nullopt},
        {{command}, QStringLiteral("+"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(ShortcutSyntax::storedText(c.modifiers, c.key), c.expected);
    }
}

// Goes through 47 keys with 15 modifier combinations each, 705 in all. The 47 with Shift alone
// must give nothing, and the other 658 must parse back to the same key and modifiers.
TEST(ShortcutSyntaxTests, EveryStoredTextReadsBackAsTheSameKeys)
{
    // Bit n of the mask selects entry n of this list: mask 5 has bits 0 and 2 set and gives
    // Control with Shift, and mask 4 is Shift alone.
    const QList<ShortcutModifier> all{control, option, shift, command};
    for (const QString& key : ShortcutSyntax::validKeys()) {
        // Starts at 1 because mask 0 would hold no modifier, which storedText refuses; 16 is two
        // to the power of the four modifiers.
        for (int mask = 1; mask < 16; ++mask) {
            QSet<ShortcutModifier> modifiers;
            for (int bit = 0; bit < 4; ++bit) {
                if (mask & (1 << bit))
                    modifiers.insert(all[bit]);
            }
            const auto text = ShortcutSyntax::storedText(modifiers, key);
            if (modifiers == QSet<ShortcutModifier>{shift}) {
                EXPECT_EQ(text, std::nullopt);
                continue;
            }
            ASSERT_TRUE(text) << key.toStdString() << " mask " << mask;
            const auto parsed = ShortcutSyntax::parse(*text);
            ASSERT_TRUE(parsed) << text->toStdString();
            // The parsed modifiers are a list in written order, so they are turned into a set
            // before they can be compared with the input.
            EXPECT_EQ(QSet<ShortcutModifier>(parsed->modifiers.begin(), parsed->modifiers.end()), modifiers);
            EXPECT_EQ(parsed->key, key);
            // A stored text is its own normalised form, so reading it and writing it again must
            // not change it.
            EXPECT_EQ(parsed->normalizedDescription(), *text);
        }
    }
}

// Key caps name the modifiers as Linux desktops do (the stored texts stay as they are).
TEST(ShortcutSyntaxTests, KeyCapsNameTheModifiersInOneOrderAndPreferTheKeyCap)
{
    EXPECT_EQ(ShortcutSyntax::displaySymbols(u"cmd+shift+o"), QStringLiteral("Super+Shift+O"));
    // Unlike the validation message, the caps ignore the written order: shift, alt, cmd, ctrl
    // comes out as Super, Ctrl, Alt, Shift.
    EXPECT_EQ(ShortcutSyntax::displaySymbols(u"shift+alt+cmd+ctrl+k"), QStringLiteral("Super+Ctrl+Alt+Shift+K"));
    EXPECT_EQ(ShortcutSyntax::displaySymbols(u"\u2318\u21E7O"), QStringLiteral("Super+Shift+O"));
    EXPECT_EQ(ShortcutSyntax::displaySymbols(u"ctrl+/"), QStringLiteral("Ctrl+/"));
    EXPECT_EQ(ShortcutSyntax::displaySymbols(u"cmd+,"), QStringLiteral("Super+,"));
    // Text that is no usable shortcut, here for want of a modifier, gives no caps at all instead
    // of a partial result.
    EXPECT_EQ(ShortcutSyntax::displaySymbols(u"o"), std::nullopt);
    EXPECT_EQ(ShortcutSyntax::displaySymbols(u""), std::nullopt);

    const ShortcutComponents commandO = components({command}, "o");
    struct Case {
        std::optional<QString> label;
        QString expected;
    };
    const QList<Case> cases{
        {std::nullopt, QStringLiteral("Super+O")},
        {QString(), QStringLiteral("Super+O")},
        {QStringLiteral(" \t\n "), QStringLiteral("Super+O")},
        {QStringLiteral("\u00f6"), QStringLiteral("Super+\u00f6")},
        {QStringLiteral(" \u00d6\n"), QStringLiteral("Super+\u00d6")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(ShortcutSyntax::displaySymbols(commandO, c.label), c.expected);
    }
}

// The check accepts different containers, here a list, a set and an array. Repeats add nothing:
// Shift twice is still Shift alone.
TEST(ShortcutSyntaxTests, OnlyAModifierBesidesShiftCarriesAShortcut)
{
    EXPECT_FALSE(ShortcutSyntax::canCarryShortcut(QList<ShortcutModifier>{}));
    EXPECT_FALSE(ShortcutSyntax::canCarryShortcut(QList<ShortcutModifier>{shift, shift}));
    EXPECT_TRUE(ShortcutSyntax::canCarryShortcut(QSet<ShortcutModifier>{shift, option}));
    EXPECT_TRUE(ShortcutSyntax::canCarryShortcut(std::array{control}));
}

TEST(ShortcutSyntaxTests, ValidKeysAreLettersDigitsAndElevenPunctuationKeys)
{
    const QSet<QString>& keys = ShortcutSyntax::validKeys();
    // The total is 26 letters, 10 digits and 11 punctuation keys. Adding a key changes this number
    // and also needs an entry in both key tables.
    EXPECT_EQ(keys.size(), 47);
    for (const char* key : {"a", "z", "0", "9", "-", "=", "[", "]", "\\", ";", "'", ",", ".", "/", "`"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(key))) << key;
    // Membership is exact, so upper-case "A" is not found and a caller has to lower-case the key
    // first.
    for (const char* key : {"A", "+", " ", "space", "f1", "return", "\u00e9"})
        EXPECT_FALSE(keys.contains(QString::fromUtf8(key))) << key;
}

// Raw values are matched exactly, including case. Spellings such as "cmd" belong to the text
// parser and must not be accepted here.
TEST(ShortcutSyntaxTests, ModifierRawValuesAreNotTheTextAliases)
{
    EXPECT_EQ(fromRawValue<ShortcutModifier>(u"command"), command);
    EXPECT_EQ(fromRawValue<ShortcutModifier>(u"cmd"), std::nullopt);
    EXPECT_EQ(fromRawValue<ShortcutModifier>(u"Control"), std::nullopt);
}
