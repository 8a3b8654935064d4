#pragma once

#include "LauncherCore/Links/MeetingPlatform.h"
#include "LauncherCore/Links/PlatformDescriptor.h"
#include "SharedCore/Url.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vantory::MeetingPlatforms {

// The platform table: one row per platform but `unknown`, in the enumeration's order. Built once
// on first use (thread-safe) and never changed.
const QList<PlatformDescriptor>& descriptors();

// Where a scheme or domain was found: the row's position in the table and its platform.
struct IndexEntry {
    int position = 0;
    MeetingPlatform platform = MeetingPlatform::unknown;
    friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

// Lower-case scheme → row, and lower-case domain → row. The join-link extractor takes its set of
// known schemes from the first.
const QHash<QString, IndexEntry>& schemeIndex();
const QHash<QString, IndexEntry>& domainIndex();

// The web-application host on which only huddle paths are Slack meetings.
inline constexpr const char16_t* slackWebApplicationHost = u"app.slack.com";

// The platform of a link: by its scheme (any case) when that is a platform's own, else by its
// host or a parent domain of it, matched by whole dot-separated labels ("company.zoom.us" is
// Zoom, "zoom.us.evil.example" and "notzoom.us" are not). `unknown` when nothing matches.
MeetingPlatform detect(const std::optional<Url>& url);
MeetingPlatform detect(const Url& url);

} // namespace vantory::MeetingPlatforms
