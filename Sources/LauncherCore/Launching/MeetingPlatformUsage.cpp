/*
 * Keeps a tally of meetings seen and meetings started, and turns it into an order of services.
 * Both recording methods change their map first and end in forgetOld, which applies the age limit
 * and the cap on sightings. The score is counted afresh from the two maps at each call, and the
 * ranking filters and sorts by it.
 */
#include "LauncherCore/Launching/MeetingPlatformUsage.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace vantory {

namespace {

// The platforms whose sightings count for a service.
QStringList countedPlatforms(CreateMeetingService service)
{
    switch (service) {
    // A Hangouts sighting counts for Meet: 2 Meet and 1 Hangouts sightings add 3 to its score.
    case CreateMeetingService::meet:
        return {rawValue(MeetingPlatform::meet), rawValue(MeetingPlatform::hangouts)};
    case CreateMeetingService::zoom:
        return {rawValue(MeetingPlatform::zoom)};
    case CreateMeetingService::teams:
        return {rawValue(MeetingPlatform::teams)};
    case CreateMeetingService::custom:
        return {};
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace

bool MeetingPlatformUsage::record(const QList<Meeting>& meetings, Instant now)
{
    // Comparing with this copy judges the net effect: a new meeting already past the retention is
    // inserted, dropped again by forgetOld, and counts as no change.
    const MeetingPlatformUsage before = *this;
    for (const Meeting& meeting : meetings) {
        // A meeting that lost its link must not keep counting for its former platform.
        if (meeting.platform() == MeetingPlatform::unknown)
            sightings.remove(meeting.id());
        else
            sightings.insert(meeting.id(), Sighting{rawValue(meeting.platform()), meeting.startDate()});
    }
    forgetOld(now);
    return *this != before;
}

void MeetingPlatformUsage::recordStarted(CreateMeetingService service, Instant date)
{
    starts[rawValue(service)].append(date);
    forgetOld(date);
}

void MeetingPlatformUsage::forgetOld(Instant now)
{
    const Instant cutOff = now.addSecs(-retention);
    // Strictly earlier: a start exactly 90 days before `now` stays, and so do future ones.
    sightings.removeIf([&](const auto& entry) { return entry.value().startDate < cutOff; });
    const qsizetype excess = sightings.size() - maximumSightings;
    if (excess > 0) {
        // The first sighting to keep, in the order of start and then identifier.
        using Place = std::pair<Instant, const QString*>;
        const auto earlier = [](const Place& a, const Place& b) {
            return a.first != b.first ? a.first < b.first : *a.second < *b.second;
        };
        std::vector<Place> places;
        places.reserve(size_t(sightings.size()));
        for (auto it = sightings.cbegin(); it != sightings.cend(); ++it)
            places.emplace_back(it->startDate, &it.key());
        // With 1,503 sightings `excess` is 3: the fourth earliest lands at index 3 with the three
        // to drop before it, without a full sort.
        std::nth_element(places.begin(), places.begin() + excess, places.end(), earlier);
        // Copied out first, because the places point at keys inside the map that the removal below
        // changes.
        const Instant firstKeptStart = places[size_t(excess)].first;
        const QString firstKeptID = *places[size_t(excess)].second;
        sightings.removeIf([&](const auto& entry) {
            return earlier({entry.value().startDate, &entry.key()}, {firstKeptStart, &firstKeptID});
        });
    }
    for (auto it = starts.begin(); it != starts.end();) {
        it->removeIf([&](Instant date) { return date < cutOff; });
        // A service with no starts left loses its key, so no empty list lingers to be compared or
        // saved.
        it = it->isEmpty() ? starts.erase(it) : std::next(it);
    }
}

int MeetingPlatformUsage::score(CreateMeetingService service) const
{
    int total = int(starts.value(rawValue(service)).size());
    const QStringList platforms = countedPlatforms(service);
    if (platforms.isEmpty())
        return total;
    for (const Sighting& sighting : sightings) {
        if (platforms.contains(sighting.platformID))
            ++total;
    }
    return total;
}

QList<CreateMeetingService> MeetingPlatformUsage::rankedServices(bool customURLConfigured) const
{
    QList<CreateMeetingService> platformServices;
    for (const CreateMeetingService service : defaultOrder) {
        if (service != CreateMeetingService::custom)
            platformServices.append(service);
    }
    QList<CreateMeetingService> ranked;
    std::copy_if(platformServices.cbegin(), platformServices.cend(), std::back_inserter(ranked),
                 [&](CreateMeetingService service) { return score(service) > 0; });
    // Tested before Custom is added, so Custom alone does not hide the others: with 4 custom
    // starts and nothing else the result is Custom, Meet, Teams, Zoom.
    if (ranked.isEmpty())
        ranked = platformServices;
    if (customURLConfigured)
        ranked.append(CreateMeetingService::custom);

    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](CreateMeetingService a, CreateMeetingService b) { return score(a) > score(b); });
    return ranked;
}

} // namespace vantory
