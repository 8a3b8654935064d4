#pragma once

#include "LauncherCore/Meetings/Meeting.h"

#include <QHashFunctions>

// Copies without a shared UID still count as one meeting when title key, start, end and join link
// all agree. Titles cost the most to key, so meetings are first grouped by times and link alone,
// and only those that share these have their titles keyed.
namespace vantory::MeetingDeduplication::MeetingTimesAndLinkKey {

inline size_t hash(const Meeting& m)
{
    const std::optional<Url>& url = m.url();
    const size_t hash = qHashMulti(0, m.startDate(), m.endDate(), url.has_value());
    return url ? qHash(url->text(), hash) : hash;
}

inline bool equal(const Meeting& a, const Meeting& b)
{
    return a.startDate() == b.startDate() && a.endDate() == b.endDate() && a.url() == b.url();
}

} // namespace vantory::MeetingDeduplication::MeetingTimesAndLinkKey
