/*
 * Checks that the key-code table and the keysym table both cover the keys ShortcutSyntax accepts,
 * that each can be read in both directions, and that unknown input gives an empty optional. The
 * recorder cases then start from a raw key code: forKeyPress turns it and the held modifiers into
 * an outcome, with any recorded text in the stored spelling. A change to the set of valid keys
 * therefore has to reach both tables at the same time.
 */
#include "SettingsCore/Shortcuts/ShortcutKeyCodes.h"
#include "SettingsCore/Shortcuts/ShortcutKeySyms.h"
#include "SettingsCore/Shortcuts/ShortcutRecordingOutcome.h"
#include "SettingsCore/Shortcuts/ShortcutSyntax.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vantory;

namespace {

// Reduces a table to its key names so that it compares directly with the valid-key set; the number
// type is a template parameter, so one helper serves both tables.
template <typename Code> QSet<QString> names(const QMap<QString, Code>& table)
{
    return QSet<QString>(table.keyBegin(), table.keyEnd());
}

} // namespace

TEST(ShortcutKeyTablesTests, BothTablesCoverExactlyTheValidKeys)
{
    EXPECT_EQ(names(ShortcutKeyCodes::table()), ShortcutSyntax::validKeys());
    EXPECT_EQ(names(ShortcutKeySyms::table()), ShortcutSyntax::validKeys());

    // Each direction is the inverse of the other, so no two keys share a number.
    for (const QString& key : ShortcutSyntax::validKeys()) {
        SCOPED_TRACE(key.toStdString());
        const auto code = ShortcutKeyCodes::keyCode(key);
        // The assertion ends the test before an empty optional would be dereferenced below.
        ASSERT_TRUE(code);
        EXPECT_EQ(ShortcutKeyCodes::key(*code), key);
        const auto keySym = ShortcutKeySyms::keySym(key);
        ASSERT_TRUE(keySym);
        EXPECT_EQ(ShortcutKeySyms::key(*keySym), key);
        // Every one of these keys is a Latin-1 keysym, whose number is the character's own.
        EXPECT_EQ(*keySym, key.at(0).unicode());
    }
}

TEST(ShortcutKeyTablesTests, LookupsAreExact)
{
    EXPECT_EQ(ShortcutKeyCodes::keyCode(u"o"), quint16(31));
    // Zero is a real key code, so a missing key has to be an empty optional and cannot be
    // signalled by 0.
    EXPECT_EQ(ShortcutKeyCodes::keyCode(u"a"), quint16(0));
    EXPECT_EQ(ShortcutKeyCodes::keyCode(u"\\"), quint16(42));
    EXPECT_EQ(ShortcutKeyCodes::keyCode(u"O"), std::nullopt);
    EXPECT_EQ(ShortcutKeyCodes::keyCode(u"f1"), std::nullopt);
    EXPECT_EQ(ShortcutKeyCodes::key(50), QStringLiteral("`"));
    EXPECT_EQ(ShortcutKeyCodes::key(29), QStringLiteral("0"));
    // These keys have codes but no name in the table; 122 is the code the recorder test below uses
    // for f1.
    for (quint16 special : {ShortcutKeyCodes::escapeKeyCode, ShortcutKeyCodes::deleteKeyCode,
                            ShortcutKeyCodes::forwardDeleteKeyCode, quint16(122)})
        EXPECT_EQ(ShortcutKeyCodes::key(special), std::nullopt) << special;

    EXPECT_EQ(ShortcutKeySyms::keySym(u"O"), std::nullopt);
    EXPECT_EQ(ShortcutKeySyms::key(0x4f), std::nullopt); // upper-case O
    EXPECT_EQ(ShortcutKeySyms::key(0xff1b), std::nullopt); // Escape
}

TEST(ShortcutKeyTablesTests, KeyPressesWhileRecording)
{
    constexpr auto command = ShortcutModifier::command;
    constexpr auto shift = ShortcutModifier::shift;
    constexpr quint16 o = 31;
    constexpr quint16 f1 = 122;
    struct Case {
        const char* name;
        quint16 keyCode;
        QSet<ShortcutModifier> modifiers;
        ShortcutRecordingOutcome expected;
    };
    // Escape with Command still cancels and forward delete with Command still clears, while an
    // ordinary key needs a name in the table and a modifier besides Shift. Held modifiers form an
    // unordered set, so {shift, command} with code 31 is recorded in the fixed order as
    // cmd+shift+o.
    const QList<Case> cases{
        {"escape with command", ShortcutKeyCodes::escapeKeyCode, {command}, ShortcutRecordingOutcome::cancel()},
        {"delete", ShortcutKeyCodes::deleteKeyCode, {}, ShortcutRecordingOutcome::clear()},
        {"forward delete with command",
         ShortcutKeyCodes::forwardDeleteKeyCode,
         {command},
         ShortcutRecordingOutcome::clear()},
        {"f1 with command", f1, {command}, ShortcutRecordingOutcome::reject()},
        {"o alone", o, {}, ShortcutRecordingOutcome::reject()},
        {"o with shift", o, {shift}, ShortcutRecordingOutcome::reject()},
        {"o with shift and command",
         o,
         {shift, command},
         ShortcutRecordingOutcome::record(QStringLiteral("cmd+shift+o"))},
        {"k with all four",
         40,
         {shift, command, ShortcutModifier::option, ShortcutModifier::control},
         ShortcutRecordingOutcome::record(QStringLiteral("cmd+ctrl+option+shift+k"))},
        {"grave with control",
         50,
         {ShortcutModifier::control},
         ShortcutRecordingOutcome::record(QStringLiteral("ctrl+`"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = ShortcutRecordingOutcome::forKeyPress(c.keyCode, c.modifiers);
        EXPECT_EQ(outcome.kind(), c.expected.kind());
        EXPECT_EQ(outcome.text(), c.expected.text());
    }
}
