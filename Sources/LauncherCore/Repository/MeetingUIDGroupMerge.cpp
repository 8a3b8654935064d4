#include "LauncherCore/Repository/MeetingUIDGroupMerge.h"

#include "LauncherCore/Repository/MeetingWinnerMerge.h"

#include <QHash>

#include <algorithm>

namespace vantory::MeetingDeduplication {

MeetingUIDGroupMerge::MeetingUIDGroupMerge(MeetingCopyStore& copies, MeetingCopyRanking& ranking, MeetingPool& pool,
                                           qint64& work)
    : copies_(copies),
      ranking_(ranking),
      pool_(pool),
      work_(work),
      pairing_(copies, ranking, pool, work)
{
}

void MeetingUIDGroupMerge::merge(std::span<const Index> group)
{
    if (eachInACalendarOfItsOwn(group)) {
        mergeOnePerCalendar(group);
        return;
    }
    // One list per calendar, the calendars in order of first appearance.
    const QList<Meeting>& input = copies_.input();
    QList<QString> calendars; // a handful at most: a list beats a hash here
    PerCalendar lists;
    for (const Index i : group) {
        qsizetype calendar = calendars.indexOf(input.at(i).calendarIdentifier());
        if (calendar < 0) {
            calendar = calendars.size();
            calendars.append(input.at(i).calendarIdentifier());
            lists.append(QList<Index>());
        }
        lists[calendar].append(i);
    }
    mergePerCalendar(lists);
}

// True when no calendar holds two of the copies (a small group: larger ones take the general way).
bool MeetingUIDGroupMerge::eachInACalendarOfItsOwn(std::span<const Index> group) const
{
    if (group.size() > 8)
        return false;
    for (size_t i = 1; i < group.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (copies_.at(group[i]).calendarIdentifier() == copies_.at(group[j]).calendarIdentifier())
                return false;
        }
    }
    return true;
}

// What mergePerCalendar comes to when every calendar holds one copy: each calendar's only copy
// fills the first row it may, so each start's copies form one slot. Copies that start together
// merge, the starts ascending; those alone at their start merge with each other last. Within a slot
// the copies keep the order pairing gives them: those with the first link, the linkless ones, then
// the other links in order.
void MeetingUIDGroupMerge::mergeOnePerCalendar(std::span<const Index> group)
{
    work_ += qint64(group.size());
    Ordered byStart(group.begin(), group.end());
    std::stable_sort(byStart.begin(), byStart.end(),
                     [this](Index a, Index b) { return copies_.at(a).startDate() < copies_.at(b).startDate(); });
    Ordered alone;
    for (qsizetype from = 0; from < byStart.size();) {
        qsizetype to = from + 1;
        while (to < byStart.size() && copies_.at(byStart[to]).startDate() == copies_.at(byStart[from]).startDate())
            ++to;
        if (to - from == 1)
            alone.append(byStart[from]);
        else
            poolSlot(std::span<const Index>(byStart.constData() + from, size_t(to - from)));
        from = to;
    }
    if (!alone.isEmpty())
        poolSlot(alone);
}

void MeetingUIDGroupMerge::poolSlot(std::span<const Index> copies)
{
    Ordered slot(copies.begin(), copies.end());
    const Url* firstLink = nullptr;
    for (const Index copy : slot) {
        if (const auto& url = copies_.at(copy).url(); url && (!firstLink || *url < *firstLink))
            firstLink = &*url;
    }
    // 0: the first link, 1: no link, 2: a later link.
    const auto place = [&](Index copy) {
        const auto& url = copies_.at(copy).url();
        return !url ? 1 : *url == *firstLink ? 0 : 2;
    };
    std::stable_sort(slot.begin(), slot.end(), [&](Index a, Index b) {
        const int pa = place(a);
        const int pb = place(b);
        if (pa != pb)
            return pa < pb;
        return pa == 2 && *copies_.at(a).url() < *copies_.at(b).url();
    });
    QList<QString> calendars;
    calendars.reserve(slot.size());
    for (const Index copy : slot)
        calendars.append(copies_.at(copy).calendarIdentifier());
    if (auto merged = mergeIntoWinner(slot, ranking_, copies_))
        pool_.append({*merged, std::move(calendars)});
}

// Each calendar's copies in rank order, then paired across the calendars.
void MeetingUIDGroupMerge::mergePerCalendar(PerCalendar& lists)
{
    for (auto& list : lists) {
        const Ordered ordered = ranking_.rankedOrder(list);
        list = QList<Index>(ordered.begin(), ordered.end());
    }
    const qsizetype n = lists.size();
    if (n == 1) {
        for (Index copy : std::as_const(lists.first()))
            pool_.append(MeetingPoolEntry{copy, {}});
        return;
    }

    // Copies that start together pair first; what is left pairs across start times, so a meeting
    // moved in one calendar only still meets its other copies.
    QHash<Instant, PerCalendar> byStart;
    QList<Instant> starts;
    for (qsizetype i = 0; i < n; ++i) {
        for (Index copy : std::as_const(lists[i])) {
            const Instant start = copies_.at(copy).startDate();
            auto found = byStart.find(start);
            if (found == byStart.end()) {
                found = byStart.insert(start, PerCalendar(n));
                starts.append(start);
            }
            (*found)[i].append(copy);
        }
    }
    std::sort(starts.begin(), starts.end(), [this](Instant a, Instant b) {
        ++work_;
        return a < b;
    });
    PerCalendar carried(n);
    for (Instant start : std::as_const(starts)) {
        const PerCalendar unpaired = pairing_.pair(byStart.value(start), true);
        for (qsizetype i = 0; i < n; ++i)
            carried[i].append(unpaired[i]);
    }
    pairing_.pair(carried, false);
}

} // namespace vantory::MeetingDeduplication
