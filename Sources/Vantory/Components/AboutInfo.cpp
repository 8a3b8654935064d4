#include "Vantory/Components/AboutInfo.h"

// Written by the build system (Sources/Vantory/CMakeLists.txt).
#include "VantoryBuildInfo.h"

namespace vantory {

AboutInfo AboutInfo::fromBuild()
{
    // The project page is a build setting that the build refuses when it is not an https address.
    const std::optional<Url> repo = Url::parse(QStringLiteral(VANTORY_PROJECT_URL));
    return make(QStringLiteral(VANTORY_VERSION_TEXT), QStringLiteral(VANTORY_BUILD_NUMBER),
                repo ? *repo : *Url::parse(QStringLiteral("https://github.com")));
}

AboutInfo AboutInfo::make(const QString& version, const QString& build, Url repoURL)
{
    return AboutInfo{version.isEmpty() ? QString::fromUtf16(fallbackVersion) : version,
                     build.isEmpty() ? QString::fromUtf16(fallbackBuild) : build, std::move(repoURL)};
}

QString AboutInfo::versionLine() const
{
    return QStringLiteral("Version ") + version + QStringLiteral(" (") + build + u')';
}

std::optional<Url> AboutInfo::repositoryPath(const QString& segment) const
{
    return Url::parse(repoURL.text() + u'/' + segment);
}

} // namespace vantory
