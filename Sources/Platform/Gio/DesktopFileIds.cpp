#include "Platform/Gio/DesktopFileIds.h"

#include "LauncherCore/Links/MeetingPlatforms.h"

#include <QHash>

namespace vantory::DesktopFileIds {

namespace {

// Desktop-file ids as the vendors' packages and Flathub install them. Identifiers missing here
// have no Linux build; native apps among them may still resolve through their URL scheme.
const QHash<QString, QStringList>& table()
{
    static const QHash<QString, QStringList> ids{
        // Platforms' own applications.
        {QStringLiteral("us.zoom.xos"), {QStringLiteral("Zoom.desktop"), QStringLiteral("us.zoom.Zoom.desktop")}},
        {QStringLiteral("com.microsoft.teams"), {QStringLiteral("teams.desktop")}},
        // Browsers. Chromium is the open build of Chrome and stands in for it.
        {QStringLiteral("com.google.Chrome"),
         {QStringLiteral("google-chrome.desktop"), QStringLiteral("com.google.Chrome.desktop"),
          QStringLiteral("chromium.desktop"), QStringLiteral("org.chromium.Chromium.desktop")}},
        {QStringLiteral("org.mozilla.firefox"),
         {QStringLiteral("firefox-esr.desktop"), QStringLiteral("firefox.desktop"),
          QStringLiteral("org.mozilla.firefox.desktop")}},
        {QStringLiteral("com.microsoft.edgemac"),
         {QStringLiteral("microsoft-edge.desktop"), QStringLiteral("com.microsoft.Edge.desktop")}},
        {QStringLiteral("com.brave.Browser"),
         {QStringLiteral("brave-browser.desktop"), QStringLiteral("com.brave.Browser.desktop")}},
        {QStringLiteral("com.vivaldi.Vivaldi"),
         {QStringLiteral("vivaldi-stable.desktop"), QStringLiteral("com.vivaldi.Vivaldi.desktop")}},
        {QStringLiteral("com.operasoftware.Opera"),
         {QStringLiteral("opera.desktop"), QStringLiteral("com.opera.Opera.desktop")}},
    };
    return ids;
}

} // namespace

QStringList forBundleIdentifier(const QString& bundleIdentifier)
{
    return table().value(bundleIdentifier);
}

std::optional<QString> standInScheme(const QString& bundleIdentifier)
{
    for (const PlatformDescriptor& row : MeetingPlatforms::descriptors()) {
        if (row.nativeBundleIdentifiers().contains(bundleIdentifier) && !row.schemes.isEmpty())
            return row.schemes.first();
    }
    return std::nullopt;
}

} // namespace vantory::DesktopFileIds
