/*
 * Sorts the copies of one group into rows, packs the rows into slots and merges each slot into a
 * pooled meeting. Rows come first from copies that share a link; copies without a link then fill
 * gaps in them, and what is left forms rows of its own. Copies travel through these steps as
 * indices, and the meetings are read from copies_. The steps taken are added to work_, which
 * belongs to the caller.
 */
#include "LauncherCore/Repository/MeetingCopyPairing.h"

#include "LauncherCore/Repository/MeetingWinnerMerge.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace vantory::MeetingDeduplication {

MeetingCopyPairing::MeetingCopyPairing(MeetingCopyStore& copies, MeetingCopyRanking& ranking, MeetingPool& pool,
                                       qint64& work)
    : copies_(copies),
      ranking_(ranking),
      pool_(pool),
      work_(work)
{
}

// Rows of the i-th copies of every list: the first copies of all calendars form one row, the second
// copies the next, and so on.
void MeetingCopyPairing::addNth(const PerCalendar& lists, QList<Row>& rows)
{
    // Lists may differ in length: with two copies in list 0 and one in list 1, the first row holds
    // a copy from both and the second row only one from list 0.
    qsizetype longest = 0;
    for (const auto& list : lists)
        longest = std::max(longest, list.size());
    for (qsizetype i = 0; i < longest; ++i) {
        work_ += lists.size();
        Row row;
        for (qsizetype j = 0; j < lists.size(); ++j) {
            if (lists[j].size() > i)
                row.append({j, lists[j][i]});
        }
        rows.append(std::move(row));
    }
}

PerCalendar MeetingCopyPairing::pair(const PerCalendar& lists, bool onlyPairs)
{
    const qsizetype n = lists.size();
    PerCalendar noLink(n);
    QHash<Url, qsizetype> linkIndex;
    QList<Url> links;
    QList<PerCalendar> byLink;
    for (qsizetype i = 0; i < n; ++i) {
        for (Index copy : lists[i]) {
            ++work_;
            const std::optional<Url>& url = copies_.at(copy).url();
            if (!url) {
                noLink[i].append(copy);
                continue;
            }
            auto found = linkIndex.constFind(*url);
            if (found == linkIndex.constEnd()) {
                // The stored value is the link's position in both `links` and `byLink`, which must
                // grow together.
                found = linkIndex.insert(*url, links.size());
                links.append(*url);
                byLink.append(PerCalendar(n));
            }
            byLink[*found][i].append(copy);
        }
    }

    // Sorting positions leaves `byLink` in place. The links are distinct, so the order of the rows
    // does not depend on which copy was met first.
    QList<qsizetype> linkOrder(links.size());
    std::iota(linkOrder.begin(), linkOrder.end(), qsizetype(0));
    std::sort(linkOrder.begin(), linkOrder.end(), [&](qsizetype a, qsizetype b) {
        ++work_;
        return links[a] < links[b];
    });
    QList<Row> rows;
    for (qsizetype index : linkOrder)
        addNth(byLink[index], rows);

    const auto holdsCalendar = [](const Row& row, qsizetype calendar) {
        return std::any_of(row.begin(), row.end(), [calendar](const RowElement& e) { return e.calendar == calendar; });
    };
    const qsizetype linkedRows = rows.size();
    PerCalendar leftovers(n);
    for (qsizetype i = 0; i < n; ++i) {
        // The linked rows before `from` already hold calendar i, so the search need not go back,
        // and a calendar passes over the linked rows once at most.
        qsizetype from = 0;
        for (Index copy : std::as_const(noLink[i])) {
            qsizetype r = from;
            for (; r < linkedRows; ++r) {
                if (!holdsCalendar(rows[r], i))
                    break;
                ++work_;
            }
            if (r < linkedRows) {
                rows[r].append({i, copy});
                from = r + 1;
            } else {
                leftovers[i].append(copy);
                from = linkedRows;
            }
        }
    }
    addNth(leftovers, rows);

    // Rows over disjoint calendars may share a slot; a slot never holds a calendar twice.
    QList<qsizetype> nextSlot(n, 0);
    QList<Row> slots;
    for (const Row& row : std::as_const(rows)) {
        work_ += row.size();
        // The row goes after the last slot used by any of its calendars. Rows {A, B}, {C} and {A}
        // land in slots 0, 0 and 1.
        qsizetype s = 0;
        for (const RowElement& e : row)
            s = std::max(s, nextSlot[e.calendar]);
        // No value in `nextSlot` exceeds slots.size(), so one new slot is enough.
        if (s == slots.size())
            slots.append(Row());
        slots[s].append(row);
        for (const RowElement& e : row)
            nextSlot[e.calendar] = s + 1;
    }

    PerCalendar unpaired(n);
    for (const Row& slot : std::as_const(slots)) {
        if (onlyPairs && slot.size() < 2) {
            if (slot.size() == 1)
                unpaired[slot.first().calendar].append(slot.first().copy);
            continue;
        }
        QList<Index> group;
        // The pool entry names its calendars by identifier, as the indices in a row have meaning
        // only within this group.
        QList<QString> calendars;
        for (const RowElement& e : slot) {
            group.append(e.copy);
            if (!calendars.contains(copies_.at(e.copy).calendarIdentifier()))
                calendars.append(copies_.at(e.copy).calendarIdentifier());
        }
        if (auto merged = mergeIntoWinner(group, ranking_, copies_))
            pool_.append({*merged, std::move(calendars)});
    }
    return unpaired;
}

} // namespace vantory::MeetingDeduplication
