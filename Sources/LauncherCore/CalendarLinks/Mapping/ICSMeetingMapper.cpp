#include "LauncherCore/CalendarLinks/Mapping/ICSMeetingMapper.h"

#include "LauncherCore/CalendarLinks/Mapping/ICSEventDigest.h"
#include "LauncherCore/CalendarLinks/Values/ICSEmailAddress.h"
#include "LauncherCore/Calendars/CalendarColor.h"
#include "LauncherCore/Calendars/CalendarEventRules.h"
#include "LauncherCore/Links/MeetingPlatforms.h"
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"
#include "SharedCore/WhiteSpace.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace vantory::ICSMeetingMapper {

QList<Meeting> meetings(const QList<ICSOccurrence>& occurrences, const CalendarLinkContext& context,
                        const std::optional<QString>& calendarNameGuess, bool includeEventsWithoutLinks,
                        bool includeMaybeEvents, bool includeAllDayEvents)
{
    const std::optional<QString> owner = ICSEmailAddress::ownerAddress(context.ownerEmail, calendarNameGuess);
    // One view per digest for this call: a series' occurrences share their digest. The key holds
    // the digest, so a digest made here for one occurrence cannot be freed and its address reused
    // by the next one's while the cache remembers it.
    std::unordered_map<std::shared_ptr<const ICSEventDigest>, ICSEventDigest::OwnerView> views;

    QList<Meeting> result;
    result.reserve(occurrences.size());
    for (const ICSOccurrence& occurrence : occurrences) {
        const ICSEvent& event = occurrence.event;
        if (event.isCancelled())
            continue;
        if (occurrence.isAllDay && !includeAllDayEvents)
            continue;
        std::shared_ptr<const ICSEventDigest> digest = occurrence.digest;
        if (!digest)
            digest = std::make_shared<const ICSEventDigest>(event, scanJoinURL(event, [] { return true; }).url);
        if (!digest->joinURL() && !includeEventsWithoutLinks)
            continue;
        auto view = views.find(digest);
        if (view == views.end())
            view = views.emplace(digest, digest->ownerView(owner)).first;
        const ICSEventDigest::OwnerView& ownerView = view->second;
        const bool isMaybe = ownerView.ownerIsTentative || event.status == u"TENTATIVE";
        if (isMaybe && !includeMaybeEvents)
            continue;

        result.append(Meeting({
            .id = occurrenceID(occurrence, context.calendarID),
            .title = event.summary,
            .startDate = occurrence.start,
            .endDate = occurrence.end,
            .url = digest->joinURL(),
            .platform = digest->platform(),
            .calendarIdentifier = context.calendarID,
            .isAllDay = occurrence.isAllDay,
            .isMaybe = isMaybe,
            .calendarName = context.name,
            // Feeds carry no colour of their own.
            .calendarColorHex = QString::fromUtf16(CalendarColor::fallbackHex),
            .attendeeCount = std::max(digest->attendeeCount(), int(ownerView.participants.size())),
            // The meeting trims both and drops them when blank.
            .location = digest->location(),
            .notes = digest->notes(),
            .organizer = ownerView.organizer,
            .participants = ownerView.participants,
            .externalUID = event.uid,
            .originalOccurrenceDate = occurrence.originalStart,
            .mergedCopyIDs = {},
            .titleKey = MeetingTitleKey{digest->titleKey()},
        }));
    }
    return result;
}

MeetingURLExtractor::ScanResult scanJoinURL(const ICSEvent& event,
                                            const MeetingURLExtractor::ContinueTest& shouldContinue)
{
    if (event.conferenceURL) {
        if (std::optional<Url> url = MeetingURLExtractor::extract(*event.conferenceURL, std::nullopt, std::nullopt))
            return {std::move(url), true};
    }
    // A meeting link in the URL property beats links in the text; a plain web page there does not.
    std::optional<Url> candidate;
    if (event.url && MeetingPlatforms::detect(*event.url) != MeetingPlatform::unknown)
        candidate = *event.url;
    MeetingURLExtractor::ScanResult scanned = MeetingURLExtractor::scan(
        candidate, event.location, event.description, MeetingURLExtractor::isOpenableJoinURL, shouldContinue);
    if (!scanned.isComplete || scanned.url)
        return scanned;
    // The last resort: the URL property whatever it points at, if the launcher can open it.
    return {MeetingURLExtractor::extract(event.url.toOptional(), std::nullopt, std::nullopt), true};
}

QString occurrenceID(const ICSOccurrence& occurrence, QStringView calendarID)
{
    QString eventIdentifier = calendarID.toString() + u':' + CalendarEventRules::idSafeUID(occurrence.event.uid);
    if (occurrence.event.masterOrdinal >= 1)
        eventIdentifier += u'#' + QString::number(occurrence.event.masterOrdinal);
    if (occurrence.originalStart && *occurrence.originalStart != occurrence.start)
        eventIdentifier += u'@' + QString::number(occurrence.originalStart->secondsSince2001());
    return MeetingOccurrenceID::make(eventIdentifier, occurrence.start);
}

} // namespace vantory::ICSMeetingMapper
