/*
 * Turns shortcut texts into components and back. Reading runs through one evaluation, which
 * normalises the text, checks the key, then the modifiers, and yields either components or a
 * reason; parse drops the reason and validate keeps it. Writing starts from modifiers and a key
 * and applies the same key table and modifier rule, so a text written here can be read again. The
 * symbol form serves display and uses desktop key names instead of the stored tokens.
 */
#include "SettingsCore/Shortcuts/ShortcutSyntax.h"

#include "SharedCore/WhiteSpace.h"

#include <QHash>
#include <QLatin1StringView>
#include <QStringList>

#include <array>
#include <variant>

namespace vantory::ShortcutSyntax {

namespace {

const QHash<QString, ShortcutModifier>& modifierAliases()
{
    static const QHash<QString, ShortcutModifier> aliases{
        {QStringLiteral("cmd"), ShortcutModifier::command},   {QStringLiteral("command"), ShortcutModifier::command},
        {QStringLiteral("shift"), ShortcutModifier::shift},   {QStringLiteral("opt"), ShortcutModifier::option},
        {QStringLiteral("option"), ShortcutModifier::option}, {QStringLiteral("alt"), ShortcutModifier::option},
        {QStringLiteral("ctrl"), ShortcutModifier::control},  {QStringLiteral("control"), ShortcutModifier::control},
    };
    return aliases;
}

// Lower-cased, symbols spelled out, split at "+", each part trimmed, blank parts dropped.
QStringList normalizedParts(QStringView text)
{
    QString lowered = text.toString().toLower();
    // The added "+" separates a symbol from whatever follows it: "⌘⇧O" is lowered to "⌘⇧o" and
    // becomes "cmd+shift+o".
    lowered.replace(QStringLiteral("\u2318"), QStringLiteral("cmd+"));
    lowered.replace(QStringLiteral("\u21E7"), QStringLiteral("shift+"));
    lowered.replace(QStringLiteral("\u2325"), QStringLiteral("option+"));
    lowered.replace(QStringLiteral("\u2303"), QStringLiteral("control+"));

    QStringList parts;
    // Since "+" is the separator, it cannot itself be a key: "cmd++" leaves just "cmd".
    for (QStringView segment : QStringView(lowered).split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        QString part = WhiteSpace::trimmedWhitespaceAndNewlines(segment);
        // Blank parts arise when a symbol is followed by a typed plus: "⌘ + o" becomes "cmd+ + o",
        // whose middle piece is a single space.
        if (!part.isEmpty())
            parts.append(std::move(part));
    }
    return parts;
}

// The one place that decides whether a text is usable, so that parse and validate never disagree.
// The reasons are tested in the order the user should fix them.
std::variant<ShortcutComponents, QString> evaluate(QStringView text)
{
    const QStringList parts = normalizedParts(text);
    if (parts.isEmpty())
        return QStringLiteral("Enter a shortcut like cmd+shift+o");
    // The last part is taken as the key whatever it is, so "shift+cmd" is refused for its key
    // "cmd", not for a missing key.
    if (!validKeys().contains(parts.last()))
        return QStringLiteral("Use a single letter, number, or supported punctuation key");

    ShortcutComponents components;
    components.key = parts.last();
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const auto alias = modifierAliases().constFind(parts[i]);
        if (alias == modifierAliases().constEnd())
            return QStringLiteral("Unknown modifier: ") + parts[i];
        // Aliases of one modifier collapse, keeping the first position: "cmd+command+o" gives
        // command once.
        if (!components.modifiers.contains(*alias))
            components.modifiers.append(*alias);
    }
    // A lone key such as "o" would also fail the next test, so this one comes first to give the
    // plainer reason.
    if (parts.size() < 2)
        return QStringLiteral("Add at least one modifier");
    if (!canCarryShortcut(components.modifiers))
        return QStringLiteral("Add Command, Control or Option; Shift alone is not enough");
    return components;
}

} // namespace

const QSet<QString>& validKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> result;
        // The doubled backslash is one character, so 26 letters, 10 digits and 11 punctuation
        // marks make the 47 keys.
        for (QChar c : QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789-=[]\\;',./`"))
            result.insert(QString(c));
        return result;
    }();
    return keys;
}

std::optional<ShortcutComponents> parse(QStringView text)
{
    auto result = evaluate(text);
    if (auto* components = std::get_if<ShortcutComponents>(&result))
        return std::move(*components);
    return std::nullopt;
}

ShortcutValidation validate(QStringView text)
{
    auto result = evaluate(text);
    if (auto* components = std::get_if<ShortcutComponents>(&result))
        return ShortcutValidation::valid(std::move(*components));
    return ShortcutValidation::invalid(std::get<QString>(std::move(result)));
}

std::optional<QString> storedText(const QSet<ShortcutModifier>& modifiers, QStringView key)
{
    const QString lowered = key.toString().toLower();
    if (!canCarryShortcut(modifiers) || !validKeys().contains(lowered))
        return std::nullopt;

    // A QSet has no dependable order; walking this array instead makes equal modifier sets give
    // equal texts, such as "cmd+shift+o".
    static constexpr std::array canonicalOrder{ShortcutModifier::command, ShortcutModifier::control,
                                               ShortcutModifier::option, ShortcutModifier::shift};
    QStringList parts;
    for (ShortcutModifier modifier : canonicalOrder) {
        if (modifiers.contains(modifier))
            parts.append(displayToken(modifier));
    }
    parts.append(lowered);
    return parts.join(QLatin1Char('+'));
}

QString displaySymbols(const ShortcutComponents& components, const std::optional<QString>& keyLabel)
{
    // Super first, as the stored texts and the desktop's own shortcut lists write it.
    static constexpr std::array order{ShortcutModifier::command, ShortcutModifier::control, ShortcutModifier::option,
                                      ShortcutModifier::shift};
    QStringList parts;
    for (ShortcutModifier modifier : order) {
        if (components.modifiers.contains(modifier))
            parts.append(keyName(modifier));
    }
    // A missing label and a blank one both end up empty here and fall back to the upper-case key.
    const QString label = keyLabel ? WhiteSpace::trimmedWhitespaceAndNewlines(*keyLabel) : QString();
    parts.append(label.isEmpty() ? components.key.toUpper() : label);
    return parts.join(QLatin1Char('+'));
}

std::optional<QString> displaySymbols(QStringView text)
{
    if (const auto components = parse(text))
        return displaySymbols(*components);
    return std::nullopt;
}

} // namespace vantory::ShortcutSyntax
