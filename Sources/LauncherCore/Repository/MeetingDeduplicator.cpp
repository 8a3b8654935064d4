#include "LauncherCore/Repository/MeetingDeduplicator.h"

#include "SharedCore/CodePointOrder.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <deque>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

namespace vantory::MeetingDeduplicator {

namespace {

constexpr qint64 unlistedLinkRank = std::numeric_limits<qint64>::max();

// What decides between two copies, gathered once per copy.
struct Ranked {
    bool isLink = false;
    qint64 linkRank = unlistedLinkRank;
    bool shown = false;
    bool declined = false;
    bool maybe = false;
    bool pending = false;
    bool hasURL = false;
    const QString* calendarIdentifier = nullptr; // the meetings outlive the call's rankings
    const QString* id = nullptr;
};

// Meetings travel through the call as indices into the Merger's store: a Meeting is a large value
// whose copy touches a dozen shared buffers, so each one is copied only when a merge makes a new one.
using Index = qsizetype;

// A meeting waiting for the second grouping, with the calendars it already stands for (empty for
// a single copy: then just its own calendar).
struct PoolEntry {
    Index meeting = 0;
    QList<QString> calendars;
};

struct RowElement {
    qsizetype calendar = 0; // index within the UID group
    Index copy = 0;
};
using Row = QList<RowElement>;
using PerCalendar = QList<QList<Index>>;

bool holdsCalendar(const Row& row, qsizetype calendar)
{
    return std::any_of(row.begin(), row.end(), [calendar](const RowElement& e) { return e.calendar == calendar; });
}

// Groups are numbered in order of first appearance and their members gathered in one flat list
// (a counting sort), so the many groups of a single copy cost no lists of their own.
struct FlatGroups {
    QList<qsizetype> offsets; // group g's members are members[offsets[g], offsets[g + 1])
    QList<Index> members;

    qsizetype count() const { return offsets.size() - 1; }
};

FlatGroups gather(const QList<qsizetype>& groupOf, qsizetype groupCount, const QList<Index>& items);

// Groups items[0, count) by a key without copying one: `hash(i)` is item i's key hash and
// `equal(i, j)` compares two items' keys. Each group is found in an open-addressed table of its
// first item, so no key is stored.
template <typename Hash, typename Equal> FlatGroups groupItems(const QList<Index>& items, Hash hash, Equal equal)
{
    const qsizetype count = items.size();
    size_t capacity = 16;
    while (capacity < size_t(count) * 2)
        capacity *= 2;
    struct Slot {
        size_t hash = 0;
        qsizetype first = -1; // the position of the group's first item
    };
    std::vector<Slot> tableStore(capacity);
    Slot* const table = tableStore.data(); // raw: these loops run once per meeting
    QList<qsizetype> groupOfStore(count);
    qsizetype* const groupOf = groupOfStore.data();
    qsizetype groupCount = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const size_t h = hash(i);
        size_t at = h & (capacity - 1);
        while (table[at].first >= 0 && !(table[at].hash == h && equal(table[at].first, i)))
            at = (at + 1) & (capacity - 1);
        if (table[at].first < 0) {
            table[at] = {h, i};
            groupOf[i] = groupCount++;
        } else {
            groupOf[i] = groupOf[table[at].first];
        }
    }
    return gather(groupOfStore, groupCount, items);
}

// Gathers the items of each group, the groups in order of their numbers.
FlatGroups gather(const QList<qsizetype>& groupOfList, qsizetype groupCount, const QList<Index>& itemList)
{
    const qsizetype count = itemList.size();
    const qsizetype* const groupOf = groupOfList.constData();
    const Index* const items = itemList.constData();
    FlatGroups flat;
    flat.offsets.fill(0, groupCount + 1);
    qsizetype* const offsets = flat.offsets.data();
    for (qsizetype i = 0; i < count; ++i)
        ++offsets[groupOf[i] + 1];
    for (qsizetype g = 0; g < groupCount; ++g)
        offsets[g + 1] += offsets[g];
    std::vector<qsizetype> nextStore(offsets, offsets + groupCount);
    qsizetype* const next = nextStore.data();
    flat.members.resize(count);
    Index* const members = flat.members.data();
    for (qsizetype i = 0; i < count; ++i)
        members[next[groupOf[i]]++] = items[i];
    return flat;
}

// One call of merge: the link ranks, the isShown test, the work counter and the pool.
class Merger {
public:
    Merger(QList<Meeting> meetings, const QStringList& linkOrder, const std::function<bool(const Meeting&)>& isShown,
           qint64& work)
        : input_(std::move(meetings)),
          isShown_(isShown),
          work_(work)
    {
        for (qsizetype i = 0; i < linkOrder.size(); ++i) {
            if (!linkRank_.contains(linkOrder[i])) // later repetitions do not count
                linkRank_.insert(linkOrder[i], qint64(i));
        }
    }

    QList<Meeting> run()
    {
        groupByUID();
        return mergePoolByFallbackKey();
    }

private:
    const Meeting& at(Index index) const
    {
        return index < input_.size() ? input_.at(index) : merged_[size_t(index - input_.size())];
    }

    Index store(Meeting meeting)
    {
        merged_.push_back(std::move(meeting));
        return input_.size() + Index(merged_.size()) - 1;
    }

    // The result's copy of a meeting; each index is taken once, so an input list that nobody else
    // shares can give its meetings up.
    Meeting take(Index index)
    {
        if (index >= input_.size())
            return std::move(merged_[size_t(index - input_.size())]);
        if (input_.isDetached())
            return std::move(input_[index]);
        return input_.at(index);
    }

    Ranked ranked(Index index) const
    {
        const Meeting& meeting = at(index);
        Ranked r;
        r.isLink = meeting.isFromCalendarLink();
        if (r.isLink)
            r.linkRank = linkRank_.value(meeting.calendarIdentifier(), unlistedLinkRank);
        r.shown = isShown_(meeting);
        const auto status = meeting.currentUserStatus();
        r.declined = status == MeetingParticipant::Status::declined;
        r.pending = status == MeetingParticipant::Status::pending;
        r.maybe = meeting.isMaybe();
        r.hasURL = meeting.url().has_value();
        r.calendarIdentifier = &meeting.calendarIdentifier();
        r.id = &meeting.id();
        return r;
    }

    // True when `a` is the better copy to show; the rules apply in this order.
    bool wins(const Ranked& a, const Ranked& b)
    {
        ++work_;
        if (a.isLink != b.isLink)
            return !a.isLink; // the system store's copy carries the user's own response
        if (a.isLink && a.linkRank != b.linkRank)
            return a.linkRank < b.linkRank;
        if (a.shown != b.shown)
            return a.shown;
        if (a.declined != b.declined)
            return !a.declined;
        if (a.maybe != b.maybe)
            return !a.maybe;
        if (a.pending != b.pending)
            return !a.pending;
        if (a.hasURL != b.hasURL)
            return a.hasURL;
        if (const auto byCalendar = CodePointOrder::compare(*a.calendarIdentifier, *b.calendarIdentifier);
            byCalendar != 0)
            return byCalendar < 0;
        return CodePointOrder::compare(*a.id, *b.id) < 0;
    }

    template <typename Items> void sortByRank(Items& items)
    {
        std::stable_sort(items.begin(), items.end(),
                         [this](const auto& a, const auto& b) { return wins(a.first, b.first); });
    }

    // The copies, best first; a handful as a rule, so they are ranked without the heap.
    using Ordered = QVarLengthArray<Index, 8>;

    Ordered rankedOrder(std::span<const Index> copies)
    {
        Ordered ordered(copies.begin(), copies.end());
        if (copies.size() < 2)
            return ordered; // nothing to compare: isShown is pure, so it need not be asked
        QVarLengthArray<std::pair<Ranked, Index>, 8> items;
        items.reserve(qsizetype(copies.size()));
        for (Index copy : copies)
            items.append({ranked(copy), copy});
        sortByRank(items);
        for (qsizetype i = 0; i < items.size(); ++i)
            ordered[i] = items[i].second;
        return ordered;
    }

    std::optional<Index> best(std::span<const Index> copies)
    {
        const Ordered ordered = rankedOrder(copies);
        if (ordered.isEmpty())
            return std::nullopt;
        const Meeting& first = at(ordered.first());
        std::optional<Index> lender;
        if (!first.url()) {
            const auto found =
                std::find_if(ordered.begin(), ordered.end(), [this](Index i) { return at(i).url().has_value(); });
            if (found != ordered.end())
                lender = *found;
        }
        if (ordered.size() == 1 && !lender)
            return ordered.first();
        // One copy of the winner's fields, changed in place.
        Meeting winner = first;
        if (lender) {
            winner.setURL(at(*lender).url());
            winner.setPlatform(at(*lender).platform());
        }
        if (ordered.size() > 1) {
            QSet<QString> ids;
            for (Index copy : ordered) {
                ids.insert(at(copy).id());
                ids.unite(at(copy).mergedCopyIDs());
            }
            ids.remove(winner.id());
            winner.setMergedCopyIDs(std::move(ids));
        }
        return store(std::move(winner));
    }

    // Rows of the i-th copies of every list: the first copies of all calendars form one row, the
    // second copies the next, and so on.
    void addNth(const PerCalendar& lists, QList<Row>& rows)
    {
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

    // Pairs the copies of one UID group, one list per calendar in rank order. Copies with the same
    // join link pair first, copies without one fill the rows that lack their calendar. Merged
    // results go to the pool; what stays unpaired is returned per calendar.
    PerCalendar pair(const PerCalendar& lists, bool onlyPairs)
    {
        const qsizetype n = lists.size();
        PerCalendar noLink(n);
        QHash<Url, qsizetype> linkIndex;
        QList<Url> links;
        QList<PerCalendar> byLink;
        for (qsizetype i = 0; i < n; ++i) {
            for (Index copy : lists[i]) {
                ++work_;
                const std::optional<Url>& url = at(copy).url();
                if (!url) {
                    noLink[i].append(copy);
                    continue;
                }
                auto found = linkIndex.constFind(*url);
                if (found == linkIndex.constEnd()) {
                    found = linkIndex.insert(*url, links.size());
                    links.append(*url);
                    byLink.append(PerCalendar(n));
                }
                byLink[*found][i].append(copy);
            }
        }

        QList<qsizetype> linkOrder(links.size());
        std::iota(linkOrder.begin(), linkOrder.end(), qsizetype(0));
        std::sort(linkOrder.begin(), linkOrder.end(), [&](qsizetype a, qsizetype b) {
            ++work_;
            return links[a] < links[b];
        });
        QList<Row> rows;
        for (qsizetype index : linkOrder)
            addNth(byLink[index], rows);

        const qsizetype linkedRows = rows.size();
        PerCalendar leftovers(n);
        for (qsizetype i = 0; i < n; ++i) {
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
            qsizetype s = 0;
            for (const RowElement& e : row)
                s = std::max(s, nextSlot[e.calendar]);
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
            QList<Index> copies;
            QList<QString> calendars;
            for (const RowElement& e : slot) {
                copies.append(e.copy);
                if (!calendars.contains(at(e.copy).calendarIdentifier()))
                    calendars.append(at(e.copy).calendarIdentifier());
            }
            if (auto merged = best(copies))
                pool_.append({*merged, std::move(calendars)});
        }
        return unpaired;
    }

    // True when no calendar holds two of the copies (a small group: larger ones take the general way).
    bool eachInACalendarOfItsOwn(std::span<const Index> copies) const
    {
        if (copies.size() > 8)
            return false;
        for (size_t i = 1; i < copies.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (at(copies[i]).calendarIdentifier() == at(copies[j]).calendarIdentifier())
                    return false;
            }
        }
        return true;
    }

    // What mergeUIDGroup comes to when every calendar holds one copy: each calendar's only copy
    // fills the first row it may, so each start's copies form one slot. Copies that start together
    // merge, the starts ascending; those alone at their start merge with each other last. Within
    // a slot the copies keep the order pairing gives them: those with the first link, the linkless
    // ones, then the other links in order.
    void mergeOnePerCalendar(std::span<const Index> copies)
    {
        work_ += qint64(copies.size());
        Ordered byStart(copies.begin(), copies.end());
        std::stable_sort(byStart.begin(), byStart.end(),
                         [this](Index a, Index b) { return at(a).startDate() < at(b).startDate(); });
        Ordered alone;
        for (qsizetype from = 0; from < byStart.size();) {
            qsizetype to = from + 1;
            while (to < byStart.size() && at(byStart[to]).startDate() == at(byStart[from]).startDate())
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

    void poolSlot(std::span<const Index> copies)
    {
        Ordered slot(copies.begin(), copies.end());
        const Url* firstLink = nullptr;
        for (const Index copy : slot) {
            if (const auto& url = at(copy).url(); url && (!firstLink || *url < *firstLink))
                firstLink = &*url;
        }
        // 0: the first link, 1: no link, 2: a later link.
        const auto place = [&](Index copy) {
            const auto& url = at(copy).url();
            return !url ? 1 : *url == *firstLink ? 0 : 2;
        };
        std::stable_sort(slot.begin(), slot.end(), [&](Index a, Index b) {
            const int pa = place(a);
            const int pb = place(b);
            if (pa != pb)
                return pa < pb;
            return pa == 2 && *at(a).url() < *at(b).url();
        });
        QList<QString> calendars;
        calendars.reserve(slot.size());
        for (const Index copy : slot)
            calendars.append(at(copy).calendarIdentifier());
        if (auto merged = best(slot))
            pool_.append({*merged, std::move(calendars)});
    }

    // Asks for the parts of a meeting's fields that the groupings read, ahead of their use.
    static void prefetchFields(const Meeting& m)
    {
        __builtin_prefetch(&m.id()); // with the title and times
        __builtin_prefetch(&m.url());
        __builtin_prefetch(&m.externalUID());
    }

    // Asks for the texts the groupings hash; the fields must be at hand already.
    static void prefetchTexts(const Meeting& m)
    {
        if (m.url())
            __builtin_prefetch(m.url()->text().constData());
        if (m.externalUID())
            __builtin_prefetch(m.externalUID()->constData());
    }

    // Reads what both groupings need of every input meeting in one pass. Beyond a few thousand
    // meetings each visit to a meeting's fields waits for memory, so the pass asks for the
    // meetings ahead and the groupings go back to a meeting only to confirm a match.
    void readInputKeys()
    {
        constexpr qsizetype fieldsAhead = 16;
        constexpr qsizetype textsAhead = 8;
        const qsizetype count = input_.size();
        inputKeys_.resize(size_t(count));
        for (qsizetype i = 0; i < std::min(count, fieldsAhead); ++i)
            prefetchFields(input_.at(i));
        for (qsizetype i = 0; i < count; ++i) {
            if (i + fieldsAhead < count)
                prefetchFields(input_.at(i + fieldsAhead));
            if (i + textsAhead < count)
                prefetchTexts(input_.at(i + textsAhead));
            const Meeting& m = input_.at(i);
            InputKeys& keys = inputKeys_[size_t(i)];
            if (const std::optional<QString>& uid = m.externalUID(); uid && !uid->isEmpty()) {
                const std::optional<Instant>& occurrence = m.originalOccurrenceDate();
                keys.hasUID = true;
                keys.uid = qHashMulti(0, *uid, occurrence.has_value(), occurrence.value_or(Instant()));
            }
            keys.timesAndLink = timesAndLinkHash(m);
        }
    }

    void groupByUID()
    {
        readInputKeys();
        QList<Index> withUID;
        withUID.reserve(input_.size());
        pool_.reserve(input_.size());
        for (Index i = 0; i < input_.size(); ++i) {
            if (inputKeys_[size_t(i)].hasUID)
                withUID.append(i);
            else
                pool_.append(PoolEntry{i, {}});
        }
        // The copies of one event occurrence share these, whatever calendar holds them.
        const FlatGroups flat = groupItems(
            withUID, [&](qsizetype k) { return inputKeys_[size_t(withUID[k])].uid; },
            [&](qsizetype j, qsizetype k) {
                const Meeting& a = input_.at(withUID[j]);
                const Meeting& b = input_.at(withUID[k]);
                return *a.externalUID() == *b.externalUID() && a.originalOccurrenceDate() == b.originalOccurrenceDate();
            });
        for (qsizetype g = 0; g < flat.count(); ++g) {
            const qsizetype begin = flat.offsets[g];
            const qsizetype end = flat.offsets[g + 1];
            if (end - begin == 1) {
                pool_.append(PoolEntry{flat.members[begin], {}});
                continue;
            }
            const std::span<const Index> members(flat.members.constData() + begin, size_t(end - begin));
            if (eachInACalendarOfItsOwn(members)) {
                mergeOnePerCalendar(members);
                continue;
            }
            // One list per calendar, the calendars in order of first appearance.
            QList<QString> calendars; // a handful at most: a list beats a hash here
            PerCalendar copies;
            for (const Index i : members) {
                qsizetype calendar = calendars.indexOf(input_.at(i).calendarIdentifier());
                if (calendar < 0) {
                    calendar = calendars.size();
                    calendars.append(input_.at(i).calendarIdentifier());
                    copies.append(QList<Index>());
                }
                copies[calendar].append(i);
            }
            mergeUIDGroup(copies);
        }
    }

    void mergeUIDGroup(PerCalendar& lists)
    {
        for (auto& list : lists) {
            const Ordered ordered = rankedOrder(list);
            list = QList<Index>(ordered.begin(), ordered.end());
        }
        const qsizetype n = lists.size();
        if (n == 1) {
            for (Index copy : std::as_const(lists.first()))
                pool_.append(PoolEntry{copy, {}});
            return;
        }

        // Copies that start together pair first; what is left pairs across start times, so a
        // meeting moved in one calendar only still meets its other copies.
        QHash<Instant, PerCalendar> byStart;
        QList<Instant> starts;
        for (qsizetype i = 0; i < n; ++i) {
            for (Index copy : std::as_const(lists[i])) {
                const Instant start = at(copy).startDate();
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
            const PerCalendar unpaired = pair(byStart.value(start), true);
            for (qsizetype i = 0; i < n; ++i)
                carried[i].append(unpaired[i]);
        }
        pair(carried, false);
    }

    // The title key of a meeting; copies share their titles, so each title is normalised once.
    const QString& titleKeyOf(const Meeting& m)
    {
        if (m.titleKey().value)
            return *m.titleKey().value;
        auto known = normalizedTitles_.constFind(m.title());
        if (known == normalizedTitles_.constEnd()) {
            titleKeys_.push_back(MeetingTitleKey::normalized(m.title()));
            known = normalizedTitles_.insert(m.title(), &titleKeys_.back());
        }
        return **known;
    }

    // Copies without a shared UID still count as one meeting when title key, start, end and join
    // link all agree. Titles cost the most to key, so meetings are first grouped by times and link
    // alone, and only those that share these have their titles keyed.
    static size_t timesAndLinkHash(const Meeting& m)
    {
        const std::optional<Url>& url = m.url();
        const size_t hash = qHashMulti(0, m.startDate(), m.endDate(), url.has_value());
        return url ? qHash(url->text(), hash) : hash;
    }

    static bool sameTimesAndLink(const Meeting& a, const Meeting& b)
    {
        return a.startDate() == b.startDate() && a.endDate() == b.endDate() && a.url() == b.url();
    }

    // The pool grouped by the whole key, the groups numbered by their first entry in the pool.
    FlatGroups groupPoolByFallbackKey()
    {
        const qsizetype count = pool_.size();
        QList<Index> entries(count);
        std::iota(entries.begin(), entries.end(), Index(0));
        const FlatGroups byTimes = groupItems(
            entries,
            [&](qsizetype p) {
                const Index meeting = pool_.at(p).meeting;
                return meeting < input_.size() ? inputKeys_[size_t(meeting)].timesAndLink
                                               : timesAndLinkHash(at(meeting));
            },
            [&](qsizetype p, qsizetype q) {
                return sameTimesAndLink(at(pool_.at(p).meeting), at(pool_.at(q).meeting));
            });

        // Each entry's first entry with the same whole key.
        QList<qsizetype> firstEntries(count);
        qsizetype* const first = firstEntries.data();
        for (qsizetype g = 0; g < byTimes.count(); ++g) {
            const qsizetype begin = byTimes.offsets.at(g);
            const qsizetype end = byTimes.offsets.at(g + 1);
            if (end - begin == 1) {
                first[byTimes.members.at(begin)] = byTimes.members.at(begin);
                continue;
            }
            // A handful of meetings as a rule, compared in a list; a crowded time, such as a day
            // of all-day events without links, gets a hash.
            constexpr qsizetype listedTitles = 16;
            QVarLengthArray<std::pair<const QString*, qsizetype>, listedTitles> titles; // key, first entry
            QHash<QStringView, qsizetype> manyTitles;
            for (qsizetype k = begin; k < end; ++k) {
                const qsizetype p = byTimes.members.at(k);
                const QString& title = titleKeyOf(at(pool_.at(p).meeting));
                if (end - begin > listedTitles) {
                    const auto known = manyTitles.constFind(title);
                    first[p] = known == manyTitles.constEnd() ? *manyTitles.insert(title, p) : *known;
                    continue;
                }
                const auto known =
                    std::find_if(titles.begin(), titles.end(), [&](const auto& t) { return *t.first == title; });
                if (known == titles.end()) {
                    titles.append({&title, p});
                    first[p] = p;
                } else {
                    first[p] = known->second;
                }
            }
        }

        QList<qsizetype> groupOf(count);
        qsizetype groupCount = 0;
        qsizetype* const group = groupOf.data();
        for (qsizetype p = 0; p < count; ++p)
            group[p] = first[p] == p ? groupCount++ : group[first[p]];
        return gather(groupOf, groupCount, entries);
    }

    QList<Meeting> mergePoolByFallbackKey()
    {
        const FlatGroups flat = groupPoolByFallbackKey();

        QList<Index> yielded;
        yielded.reserve(flat.count());
        for (qsizetype g = 0; g < flat.count(); ++g) {
            const qsizetype begin = flat.offsets[g];
            const qsizetype end = flat.offsets[g + 1];
            if (end - begin == 1) {
                yielded.append(pool_[flat.members[begin]].meeting);
                continue;
            }
            QVarLengthArray<std::pair<Ranked, const PoolEntry*>, 8> ranks;
            ranks.reserve(end - begin);
            for (qsizetype k = begin; k < end; ++k) {
                const PoolEntry& entry = pool_[flat.members[k]];
                ranks.append({ranked(entry.meeting), &entry});
            }
            sortByRank(ranks);

            // The next free slot of each calendar: a group spans a handful of calendars.
            QVarLengthArray<std::pair<const QString*, qsizetype>, 8> nextSlot;
            const auto slotAfter = [&](const QString& calendar) -> qsizetype& {
                for (auto& [known, slot] : nextSlot) {
                    if (*known == calendar)
                        return slot;
                }
                nextSlot.append({&calendar, 0});
                return nextSlot.back().second;
            };
            QVarLengthArray<Ordered, 4> slots;
            for (const auto& [rank, entry] : std::as_const(ranks)) {
                const std::span<const QString> calendars =
                    entry->calendars.isEmpty()
                        ? std::span<const QString>(&at(entry->meeting).calendarIdentifier(), 1)
                        : std::span<const QString>(entry->calendars.constData(), size_t(entry->calendars.size()));
                qsizetype s = 0;
                for (const QString& calendar : calendars)
                    s = std::max(s, slotAfter(calendar));
                work_ += qint64(calendars.size());
                if (s == slots.size())
                    slots.append(Ordered());
                slots[s].append(entry->meeting);
                for (const QString& calendar : calendars)
                    slotAfter(calendar) = s + 1;
            }
            for (const Ordered& slot : std::as_const(slots)) {
                if (auto merged = best(slot))
                    yielded.append(*merged);
            }
        }
        pool_.clear();

        QList<Meeting> result;
        result.reserve(yielded.size());
        for (Index index : std::as_const(yielded))
            result.append(take(index));
        return result;
    }

    QList<Meeting> input_;
    std::deque<Meeting> merged_; // what merges made; a deque keeps references into it valid
    QHash<QString, qint64> linkRank_;
    const std::function<bool(const Meeting&)>& isShown_;
    qint64& work_;
    QList<PoolEntry> pool_;
    QHash<QString, const QString*> normalizedTitles_;
    struct InputKeys {
        bool hasUID = false;
        size_t uid = 0;
        size_t timesAndLink = 0;
    };
    std::vector<InputKeys> inputKeys_; // by input index
    std::deque<QString> titleKeys_; // where normalizedTitles_ points: a deque keeps them in place
};

} // namespace

QList<Meeting> merge(QList<Meeting> meetings, const QStringList& linkOrder,
                     const std::function<bool(const Meeting&)>& isShown, qint64& work)
{
    if (meetings.isEmpty())
        return {};
    return Merger(std::move(meetings), linkOrder, isShown, work).run();
}

QList<Meeting> merge(QList<Meeting> meetings, const QStringList& linkOrder,
                     const std::function<bool(const Meeting&)>& isShown)
{
    qint64 work = 0;
    return merge(std::move(meetings), linkOrder, isShown, work);
}

} // namespace vantory::MeetingDeduplicator
