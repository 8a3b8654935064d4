#pragma once

#include "LauncherCore/Links/MeetingPlatform.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantory {

// One row of the platform table: how the platform's links look and which application is its own.
struct PlatformDescriptor {
    MeetingPlatform platform = MeetingPlatform::unknown;
    QString displayName;
    // Lower-case hosts or registrable domains of meeting links; a sub-domain matches too.
    QStringList domains;
    // Lower-case URL schemes of the platform's own links. The first is the one the launcher
    // converts web links to.
    QStringList schemes;
    std::optional<QString> nativeBundleIdentifier;

    QString id() const { return rawValue(platform); }
    // Every identifier under which the platform's application may be installed (Teams has a
    // new and a classic client); the launcher uses `nativeBundleIdentifier` alone.
    QStringList nativeBundleIdentifiers() const;

    // Keys "platform", "displayName", "domains", "schemes", "nativeBundleIdentifier" (left out
    // when absent).
    QJsonObject toJson() const;
    // Nothing when a member is missing, of the wrong kind, or names no platform.
    static std::optional<PlatformDescriptor> fromJson(const QJsonObject& object);

    friend bool operator==(const PlatformDescriptor&, const PlatformDescriptor&) = default;
};

} // namespace vantory
