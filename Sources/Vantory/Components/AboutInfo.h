#pragma once

#include "SharedCore/Url.h"

#include <QString>

namespace vantory {

// What the About window tells of this copy of the application: its version and build number and
// the address of the project's page, all set when the application is built.
struct AboutInfo {
    static constexpr const char16_t* fallbackVersion = u"0.2.2";
    static constexpr const char16_t* fallbackBuild = u"1";

    QString version;
    QString build;
    Url repoURL;

    // The values the build system gave this build.
    static AboutInfo fromBuild();
    // `version` and `build` as given, each replaced by its fallback when empty.
    static AboutInfo make(const QString& version, const QString& build, Url repoURL);

    // "Version 1.4.0 (57)".
    QString versionLine() const;
    // The project page's sub-page: its address, "/" and the segment; nothing when that is no link.
    std::optional<Url> repositoryPath(const QString& segment) const;

    friend bool operator==(const AboutInfo&, const AboutInfo&) = default;
};

} // namespace vantory
