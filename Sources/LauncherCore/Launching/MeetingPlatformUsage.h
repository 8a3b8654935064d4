#pragma once

#include "LauncherCore/Launching/CreateMeetingService.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>

namespace vantory {

// Which platforms the user meets on (one sighting per meeting seen in the calendars) and when they
// started new meetings with each service, both for 90 days; ranks the new-meeting services.
// The sightings are also capped in number: a feed that makes up new identifiers on every download
// would otherwise add thousands of them per day. A plain value.
struct MeetingPlatformUsage {
    struct Sighting {
        QString platformID; // raw value of the meeting's platform
        Instant startDate;
        friend bool operator==(const Sighting&, const Sighting&) = default;
    };

    static constexpr qint64 retention = 7'776'000; // seconds: 90 days
    // Room for a busy calendar's 90 days and the days ahead (some 15 meetings with a link a day),
    // while the stored record stays a few hundred KB.
    static constexpr qsizetype maximumSightings = 1'500;
    static constexpr std::array defaultOrder{CreateMeetingService::meet, CreateMeetingService::teams,
                                             CreateMeetingService::zoom, CreateMeetingService::custom};

    // Meeting identifier → sighting.
    QMap<QString, Sighting> sightings;
    // Service raw value → start dates, in the order recorded.
    QMap<QString, QList<Instant>> starts;

    // Stores or replaces each meeting's sighting (removes it for a meeting on no known platform),
    // then forgets what is older than `now` minus the retention and, past `maximumSightings`, the
    // sightings with the oldest starts. True when anything changed.
    bool record(const QList<Meeting>& meetings, Instant now);
    // Appends the start, then forgets relative to `date`, not the current time.
    void recordStarted(CreateMeetingService service, Instant date);
    // Starts of the service plus sightings of its platforms (`custom` has none).
    int score(CreateMeetingService service) const;
    // Meet, Teams, Zoom, keeping only those with a score unless none has one, then Custom when
    // configured; by score, highest first, ties in that order.
    QList<CreateMeetingService> rankedServices(bool customURLConfigured) const;

    friend bool operator==(const MeetingPlatformUsage&, const MeetingPlatformUsage&) = default;

private:
    // Keeps what is at or after `now` minus the retention, and at most `maximumSightings`
    // sightings: the latest starts, on a tie at the cut those whose identifiers sort last.
    void forgetOld(Instant now);
};

} // namespace vantory
