/*
 * Settles how links of each meeting platform open, by setting the stored entries, the user's marks
 * and the default behaviour against the set of bundle identifiers found installed. That set comes
 * from a look-up the caller supplies, and the functions that need it take it as an argument.
 * Normalising rebuilds the entries platform by platform and then may turn a widely shared browser
 * into the default; the queries for a picker or a list read the settings as they stand. Only
 * choosing changes the caller's settings in place.
 */
#include "LauncherCore/Launching/MeetingAppAvailability.h"

#include "LauncherCore/Links/PlatformDescriptor.h"

namespace vantory::MeetingAppAvailability {

namespace {

// Defined by exclusion: a behaviour added to the enum counts as a named browser here until it is
// excluded too.
bool isNamedBrowser(OpenBehavior behavior)
{
    return behavior != OpenBehavior::defaultBrowser && behavior != OpenBehavior::nativeApp;
}

// Every platform but `unknown`, in the table's order.
QList<MeetingPlatform> knownPlatforms()
{
    QList<MeetingPlatform> platforms;
    for (MeetingPlatform platform : EnumCases<MeetingPlatform>::values)
        if (platform != MeetingPlatform::unknown)
            platforms.append(platform);
    return platforms;
}

// When most platforms that follow the default share one named browser, that browser was meant as
// the default: it becomes the default and those platforms lose their copies of it.
MeetingAppSettings adoptingCopiedBrowserAsDefault(MeetingAppSettings settings, const QSet<QString>& installed)
{
    // Only a plain default may be replaced; a browser already set as default stays. This also
    // keeps a second normalisation from adopting again.
    if (settings.defaultBehavior != OpenBehavior::defaultBrowser)
        return settings;
    QList<QString> candidates;
    for (MeetingPlatform platform : knownPlatforms()) {
        const QString key = rawValue(platform);
        // Marked platforms made their own choice and installed apps take precedence, so neither
        // says anything about a shared default.
        if (!settings.userConfiguredPlatformIDs.contains(key) && !hasInstalledNativeApp(platform, installed))
            candidates.append(key);
    }
    QList<OpenBehavior> copied;
    const QMap<QString, OpenBehavior>& entries = settings.behaviorByPlatformID;
    for (const QString& key : std::as_const(candidates))
        if (const auto it = entries.constFind(key); it != entries.constEnd())
            copied.append(*it);
    // More than half of the candidates must have an entry: 3 of 5 goes on (6 > 5), 2 of 4 stops (4
    // <= 4). No entries at all also stops here, so copied.first() below has an element.
    if (2 * copied.size() <= candidates.size())
        return settings;
    const OpenBehavior common = copied.first();
    const bool allSame = std::all_of(copied.begin(), copied.end(), [&](OpenBehavior b) { return b == common; });
    if (!isNamedBrowser(common) || !allSame)
        return settings;

    settings.defaultBehavior = common;
    // The entries swap roles so that each candidate still opens as before: one holding the copy
    // now follows the new default, while one without an entry had followed the default browser and
    // needs that written down.
    for (const QString& key : std::as_const(candidates)) {
        if (settings.behaviorByPlatformID.contains(key))
            settings.behaviorByPlatformID.remove(key);
        else
            settings.behaviorByPlatformID.insert(key, OpenBehavior::defaultBrowser);
    }
    for (MeetingPlatform platform : knownPlatforms()) {
        const QString key = rawValue(platform);
        const std::optional<OpenBehavior> entry = settings.behaviorByPlatformID.contains(key)
                                                      ? std::optional(settings.behaviorByPlatformID.value(key))
                                                      : std::nullopt;
        // Marks already present are unaffected. What gains one is an unmarked platform that has
        // its app installed but a named browser as its entry, which makes that browser count as a
        // choice from now on.
        if (!candidates.contains(key) && entry && *entry != OpenBehavior::nativeApp)
            settings.userConfiguredPlatformIDs.insert(key);
    }
    // Links of no known platform followed the old default; without an entry they would move to the
    // adopted browser.
    const QString unknown = rawValue(MeetingPlatform::unknown);
    if (!settings.behaviorByPlatformID.contains(unknown))
        settings.behaviorByPlatformID.insert(unknown, OpenBehavior::defaultBrowser);
    return settings;
}

} // namespace

std::optional<QSet<QString>> installedNativeBundleIDs(const ApplicationLookup& isInstalled)
{
    QSet<QString> installed;
    for (MeetingPlatform platform : EnumCases<MeetingPlatform>::values) {
        for (const QString& identifier : descriptor(platform).nativeBundleIdentifiers()) {
            const std::optional<bool> found = isInstalled(identifier);
            // One undecided look-up discards what was found so far, since a partial set would read
            // as apps being absent.
            if (!found)
                return std::nullopt;
            if (*found)
                installed.insert(identifier);
        }
    }
    return installed;
}

bool hasInstalledNativeApp(MeetingPlatform platform, const QSet<QString>& installedNativeBundleIDs)
{
    // Held in a local so that begin and end belong to the same list.
    const QStringList identifiers = descriptor(platform).nativeBundleIdentifiers();
    return std::any_of(identifiers.begin(), identifiers.end(),
                       [&](const QString& identifier) { return installedNativeBundleIDs.contains(identifier); });
}

QList<MeetingPlatform> prominentPlatforms(const MeetingAppSettings& settings,
                                          const QSet<QString>& installedNativeBundleIDs)
{
    QList<MeetingPlatform> platforms;
    // Any entry counts, even one for the default browser, so platforms given such an entry during
    // adoption are listed too.
    for (MeetingPlatform platform : EnumCases<MeetingPlatform>::values)
        if (hasInstalledNativeApp(platform, installedNativeBundleIDs)
            || settings.behaviorByPlatformID.contains(rawValue(platform)))
            platforms.append(platform);
    return platforms;
}

PlatformChoice platformChoice(const MeetingAppSettings& settings, MeetingPlatform platform,
                              const QSet<QString>& installedNativeBundleIDs)
{
    const auto entry = settings.behaviorByPlatformID.constFind(rawValue(platform));
    // An entry wins without a check that its app is still there; normalizedSettings is what drops
    // native-app entries for missing apps.
    if (entry != settings.behaviorByPlatformID.constEnd())
        return PlatformChoice::of(*entry);
    if (hasInstalledNativeApp(platform, installedNativeBundleIDs))
        return PlatformChoice::of(OpenBehavior::nativeApp);
    return PlatformChoice::followsDefault();
}

void choose(MeetingAppSettings& settings, MeetingPlatform platform, const PlatformChoice& choice)
{
    if (choice.behavior)
        settings.setBehavior(*choice.behavior, rawValue(platform));
    else
        settings.clearBehavior(rawValue(platform));
}

// Works on a copy whose entries are emptied and refilled from the untouched input, so an entry
// under a key that is no platform's disappears.
MeetingAppSettings normalizedSettings(const MeetingAppSettings& settings, const QSet<QString>& installedNativeBundleIDs)
{
    MeetingAppSettings result = settings;
    result.behaviorByPlatformID.clear();
    // Must precede the adoption step, which acts only on a default of defaultBrowser.
    if (result.defaultBehavior == OpenBehavior::nativeApp)
        result.defaultBehavior = OpenBehavior::defaultBrowser;

    for (MeetingPlatform platform : knownPlatforms()) {
        const QString key = rawValue(platform);
        const auto found = settings.behaviorByPlatformID.constFind(key);
        const std::optional<OpenBehavior> entry =
            found == settings.behaviorByPlatformID.constEnd() ? std::nullopt : std::optional(*found);
        const bool installed = hasInstalledNativeApp(platform, installedNativeBundleIDs);
        if (settings.userConfiguredPlatformIDs.contains(key)) {
            // A marked choice stands, even defaultBrowser with the app installed; only nativeApp
            // depends on the app.
            if (entry && (*entry != OpenBehavior::nativeApp || installed)) {
                result.behaviorByPlatformID.insert(key, *entry);
            } else {
                // A choice of an app that is gone, or a mark without a choice.
                result.userConfiguredPlatformIDs.remove(key);
                // With the app gone nothing is inserted and the platform follows the default; a
                // bare mark falls back to the installed app.
                if (!entry && installed)
                    result.behaviorByPlatformID.insert(key, OpenBehavior::nativeApp);
            }
        } else if (installed) {
            // Without a mark, only a named browser outranks the installed app: an entry of
            // defaultBrowser becomes nativeApp here.
            result.behaviorByPlatformID.insert(key, entry && isNamedBrowser(*entry) ? *entry : OpenBehavior::nativeApp);
        } else if (entry && *entry != OpenBehavior::nativeApp) {
            // These unmarked entries are the ones the adoption step counts as possible copies.
            result.behaviorByPlatformID.insert(key, *entry);
        }
    }

    // The loop above skips `unknown`, so its entry has to be carried over separately or the
    // clearing would lose it.
    const QString unknown = rawValue(MeetingPlatform::unknown);
    const auto unknownEntry = settings.behaviorByPlatformID.constFind(unknown);
    if (unknownEntry != settings.behaviorByPlatformID.constEnd() && *unknownEntry != OpenBehavior::nativeApp)
        result.behaviorByPlatformID.insert(unknown, *unknownEntry);
    else
        result.userConfiguredPlatformIDs.remove(unknown);

    // Runs last because it picks candidates by the marks and entries as cleaned above: a platform
    // that just lost its mark can count.
    return adoptingCopiedBrowserAsDefault(result, installedNativeBundleIDs);
}

} // namespace vantory::MeetingAppAvailability
