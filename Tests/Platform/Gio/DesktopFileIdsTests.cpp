/*
 * Checks how application bundle identifiers are turned into Linux desktop file names, and into a
 * URL scheme whose handler stands in for a native meeting app. The expectations walk the program's
 * own lists of browsers and platforms, so a new entry is tested without a change here.
 */
#include "Platform/Gio/DesktopFileIds.h"
#include "LauncherCore/Links/MeetingPlatforms.h"
#include "SharedCore/OpenBehavior.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

TEST(DesktopFileIds, CoverEveryBrowserWithALinuxBuild)
{
    for (const OpenBehavior behavior : allCases<OpenBehavior>()) {
        const std::optional<QString> bundle = browserBundleIdentifier(behavior);
        // A behaviour without a bundle identifier has nothing to look up.
        if (!bundle)
            continue;
        const QStringList ids = DesktopFileIds::forBundleIdentifier(*bundle);
        // Safari has no Linux build and never resolves.
        EXPECT_EQ(ids.isEmpty(), behavior == OpenBehavior::safari) << bundle->toStdString();
        for (const QString& id : ids)
            EXPECT_TRUE(id.endsWith(u".desktop")) << id.toStdString();
        EXPECT_EQ(DesktopFileIds::standInScheme(*bundle), std::nullopt) << bundle->toStdString();
    }
    // Distribution package first, Flatpak after it.
    EXPECT_EQ(DesktopFileIds::forBundleIdentifier(u"us.zoom.xos"_qs),
              (QStringList{u"Zoom.desktop"_qs, u"us.zoom.Zoom.desktop"_qs}));
    EXPECT_TRUE(DesktopFileIds::forBundleIdentifier(u"com.example.unknown"_qs).isEmpty());
}

TEST(DesktopFileIds, NativeAppsFallBackToTheHandlerOfTheirFirstScheme)
{
    for (const PlatformDescriptor& row : MeetingPlatforms::descriptors()) {
        // A row with native bundles needs at least one scheme, and a bundle listed in two rows
        // needs the same first scheme in both.
        for (const QString& bundle : row.nativeBundleIdentifiers())
            EXPECT_EQ(DesktopFileIds::standInScheme(bundle), row.schemes.first()) << bundle.toStdString();
    }
    // The loop compares against the table itself; this literal also pins one value.
    EXPECT_EQ(DesktopFileIds::standInScheme(u"com.microsoft.teams"_qs), u"msteams"_qs);
    EXPECT_EQ(DesktopFileIds::standInScheme(u"com.example.unknown"_qs), std::nullopt);
}

} // namespace
} // namespace vantory
