/*
 * Finds a meeting's title key, preferring the one it carries and otherwise normalising each
 * distinct title once.
 */
#include "LauncherCore/Repository/MeetingTitleKeyCache.h"

namespace vantory::MeetingDeduplication {

const QString& MeetingTitleKeyCache::titleKeyOf(const Meeting& m)
{
    if (m.titleKey().value)
        return *m.titleKey().value;
    auto known = normalizedTitles_.constFind(m.title());
    if (known == normalizedTitles_.constEnd()) {
        titleKeys_.push_back(MeetingTitleKey::normalized(m.title()));
        known = normalizedTitles_.insert(m.title(), &titleKeys_.back());
    }
    // The reference points into the deque, so it must not outlive the cache.
    return **known;
}

} // namespace vantory::MeetingDeduplication
