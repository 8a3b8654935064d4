/*
 * Translates an opening choice into three independent texts: a raw value, a display name and, for
 * named browsers, an application identifier. The functions are stateless switches over the same
 * enumerators, so a new choice needs a case in each of them.
 */
#include "SharedCore/OpenBehavior.h"

namespace vantory {

// The raw value matches the enumerator's spelling but is written out separately, so renaming an
// enumerator leaves the text unchanged.
QString rawValue(OpenBehavior behavior)
{
    switch (behavior) {
    case OpenBehavior::defaultBrowser:
        return QStringLiteral("defaultBrowser");
    case OpenBehavior::nativeApp:
        return QStringLiteral("nativeApp");
    case OpenBehavior::chrome:
        return QStringLiteral("chrome");
    case OpenBehavior::safari:
        return QStringLiteral("safari");
    case OpenBehavior::firefox:
        return QStringLiteral("firefox");
    case OpenBehavior::edge:
        return QStringLiteral("edge");
    case OpenBehavior::brave:
        return QStringLiteral("brave");
    case OpenBehavior::vivaldi:
        return QStringLiteral("vivaldi");
    case OpenBehavior::opera:
        return QStringLiteral("opera");
    }
    // Reached only by a value outside the enumerators, such as a bad cast from an integer. That is
    // undefined behavior in release builds, so integers must be checked before conversion.
    Q_UNREACHABLE();
    return {};
}

// Display names are fixed English and do not pass through translation. They can differ from the
// raw value: edge shows as "Microsoft Edge".
QString displayName(OpenBehavior behavior)
{
    switch (behavior) {
    case OpenBehavior::defaultBrowser:
        return QStringLiteral("Default Browser");
    case OpenBehavior::nativeApp:
        return QStringLiteral("Native App");
    case OpenBehavior::chrome:
        return QStringLiteral("Chrome");
    case OpenBehavior::safari:
        return QStringLiteral("Safari");
    case OpenBehavior::firefox:
        return QStringLiteral("Firefox");
    case OpenBehavior::edge:
        return QStringLiteral("Microsoft Edge");
    case OpenBehavior::brave:
        return QStringLiteral("Brave");
    case OpenBehavior::vivaldi:
        return QStringLiteral("Vivaldi");
    case OpenBehavior::opera:
        return QStringLiteral("Opera");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<QString> browserBundleIdentifier(OpenBehavior behavior)
{
    switch (behavior) {
    // Neither choice names a particular browser, so callers must handle the empty result before
    // using an identifier.
    case OpenBehavior::defaultBrowser:
    case OpenBehavior::nativeApp:
        return std::nullopt;
    case OpenBehavior::chrome:
        return QStringLiteral("com.google.Chrome");
    case OpenBehavior::safari:
        return QStringLiteral("com.apple.Safari");
    case OpenBehavior::firefox:
        return QStringLiteral("org.mozilla.firefox");
    case OpenBehavior::edge:
        return QStringLiteral("com.microsoft.edgemac");
    case OpenBehavior::brave:
        return QStringLiteral("com.brave.Browser");
    case OpenBehavior::vivaldi:
        return QStringLiteral("com.vivaldi.Vivaldi");
    case OpenBehavior::opera:
        return QStringLiteral("com.operasoftware.Opera");
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

} // namespace vantory
