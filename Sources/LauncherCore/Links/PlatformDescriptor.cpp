/*
 * Converts a row of the platform table to and from JSON and answers which application identifiers
 * belong to it. Reading is all or nothing: one malformed member rejects the whole object, so a
 * caller gets a complete descriptor or none. Both directions use the same literal keys, which have
 * to change together.
 */
#include "LauncherCore/Links/PlatformDescriptor.h"

#include <QJsonArray>
#include <QJsonValue>

namespace vantory {

namespace {

// A single element that is not a string rejects the list, while an empty array gives an empty
// list. A missing key arrives as an undefined value and fails the array test.
std::optional<QStringList> stringList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

} // namespace

QStringList PlatformDescriptor::nativeBundleIdentifiers() const
{
    // For Teams the row's own `nativeBundleIdentifier` is not consulted.
    if (platform == MeetingPlatform::teams)
        return {QStringLiteral("com.microsoft.teams2"), QStringLiteral("com.microsoft.teams")};
    if (nativeBundleIdentifier)
        return {*nativeBundleIdentifier};
    return {};
}

QJsonObject PlatformDescriptor::toJson() const
{
    QJsonObject object{
        {QStringLiteral("platform"), rawValue(platform)},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("domains"), QJsonArray::fromStringList(domains)},
        {QStringLiteral("schemes"), QJsonArray::fromStringList(schemes)},
    };
    if (nativeBundleIdentifier)
        object.insert(QStringLiteral("nativeBundleIdentifier"), *nativeBundleIdentifier);
    return object;
}

std::optional<PlatformDescriptor> PlatformDescriptor::fromJson(const QJsonObject& object)
{
    const QJsonValue platformValue = object.value(QStringLiteral("platform"));
    const QJsonValue nameValue = object.value(QStringLiteral("displayName"));
    if (!platformValue.isString() || !nameValue.isString())
        return std::nullopt;
    const auto platform = fromRawValue<MeetingPlatform>(platformValue.toString());
    const auto domains = stringList(object.value(QStringLiteral("domains")));
    const auto schemes = stringList(object.value(QStringLiteral("schemes")));
    if (!platform || !domains || !schemes)
        return std::nullopt;

    // Filled by position: `domains` and `schemes` share a type, so swapping them would still
    // compile.
    PlatformDescriptor descriptor{*platform, nameValue.toString(), *domains, *schemes, std::nullopt};
    // An absent key and an explicit null both mean no identifier; a number, say, rejects the
    // object.
    const QJsonValue bundle = object.value(QStringLiteral("nativeBundleIdentifier"));
    if (bundle.isString())
        descriptor.nativeBundleIdentifier = bundle.toString();
    else if (!bundle.isUndefined() && !bundle.isNull())
        return std::nullopt;
    return descriptor;
}

} // namespace vantory
