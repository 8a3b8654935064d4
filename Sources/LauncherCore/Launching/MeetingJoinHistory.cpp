/*
 * Counts recent joins per folded meeting title, so that titles differing only in case, diacritics
 * or outer white space share one list. Recording and pruning drop old dates, while counting merely
 * ignores them.
 */
#include "LauncherCore/Launching/MeetingJoinHistory.h"

#include "SharedCore/TextFolding.h"
#include "SharedCore/WhiteSpace.h"

#include <algorithm>

namespace vantory {

namespace {

Instant cutOff(Instant now)
{
    return now.addSecs(-MeetingJoinHistory::retention);
}

} // namespace

std::optional<QString> MeetingJoinHistory::key(const Meeting& meeting)
{
    const QString folded =
        TextFolding::foldingCaseAndDiacritics(WhiteSpace::trimmedWhitespaceAndNewlines(meeting.title()));
    if (folded.isEmpty())
        return std::nullopt;
    return folded;
}

void MeetingJoinHistory::record(const Meeting& meeting, Instant date)
{
    // Pruning first cannot touch the new date, which is appended afterwards.
    prune(date);
    if (const auto titleKey = key(meeting))
        joins[*titleKey].append(date);
}

int MeetingJoinHistory::count(const Meeting& meeting, Instant now) const
{
    const auto titleKey = key(meeting);
    if (!titleKey)
        return 0;
    const Instant oldest = cutOff(now);
    // value() gives an empty list for an unseen title and adds no key.
    const QList<Instant> dates = joins.value(*titleKey);
    return int(std::count_if(dates.cbegin(), dates.cend(), [&](Instant date) { return date > oldest; }));
}

void MeetingJoinHistory::prune(Instant now)
{
    const Instant oldest = cutOff(now);
    for (auto it = joins.begin(); it != joins.end();) {
        // A join exactly 90 days old goes, matching the strict comparison in count.
        it->removeIf([&](Instant date) { return date <= oldest; });
        it = it->isEmpty() ? joins.erase(it) : std::next(it);
    }
}

} // namespace vantory
