#include "LauncherCore/Repository/MeetingDeduplicator.h"

#include "SharedCore/CodePointOrder.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <limits>
#include <numeric>
#include <optional>

namespace vantory::MeetingDeduplicator {

namespace {

constexpr qint64 unlistedLinkRank = std::numeric_limits<qint64>::max();

// The copies of one event occurrence share these, whatever calendar holds them.
struct UIDKey {
    QString uid;
    std::optional<Instant> occurrence;
    friend bool operator==(const UIDKey&, const UIDKey&) = default;
};

size_t qHash(const UIDKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.uid, key.occurrence.has_value(), key.occurrence.value_or(Instant()));
}

// Copies without a shared UID still count as one meeting when all of these agree.
struct FallbackKey {
    QString title;
    Instant start;
    Instant end;
    std::optional<Url> url;
    friend bool operator==(const FallbackKey&, const FallbackKey&) = default;
};

size_t qHash(const FallbackKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.title, key.start, key.end, key.url.has_value(), key.url.value_or(Url()));
}

// What decides between two copies, gathered once per copy.
struct Ranked {
    bool isLink = false;
    qint64 linkRank = unlistedLinkRank;
    bool shown = false;
    bool declined = false;
    bool maybe = false;
    bool pending = false;
    bool hasURL = false;
    QString calendarIdentifier;
    QString id;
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

    QList<QString> calendarsOf(const PoolEntry& entry) const
    {
        return entry.calendars.isEmpty() ? QList<QString>{at(entry.meeting).calendarIdentifier()} : entry.calendars;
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
        r.calendarIdentifier = meeting.calendarIdentifier();
        r.id = meeting.id();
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
        if (const auto byCalendar = CodePointOrder::compare(a.calendarIdentifier, b.calendarIdentifier);
            byCalendar != 0)
            return byCalendar < 0;
        return CodePointOrder::compare(a.id, b.id) < 0;
    }

    template <typename T> void sortByRank(QList<std::pair<Ranked, T>>& items)
    {
        std::stable_sort(items.begin(), items.end(),
                         [this](const auto& a, const auto& b) { return wins(a.first, b.first); });
    }

    QList<Index> rankedOrder(const QList<Index>& copies)
    {
        if (copies.size() < 2)
            return copies; // nothing to compare: isShown is pure, so it need not be asked
        QList<std::pair<Ranked, Index>> items;
        items.reserve(copies.size());
        for (Index copy : copies)
            items.append({ranked(copy), copy});
        sortByRank(items);
        QList<Index> ordered;
        ordered.reserve(items.size());
        for (const auto& item : std::as_const(items))
            ordered.append(item.second);
        return ordered;
    }

    std::optional<Index> best(const QList<Index>& copies)
    {
        const QList<Index> ordered = rankedOrder(copies);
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

    // Groups are numbered in order of first appearance and their members gathered in one flat
    // list (a counting sort), so the many groups of a single copy cost no lists of their own.
    struct FlatGroups {
        QList<qsizetype> offsets; // group g's members are members[offsets[g], offsets[g + 1])
        QList<Index> members;
    };

    static FlatGroups gather(const QList<qsizetype>& groupOf, qsizetype groupCount, const QList<Index>& items)
    {
        FlatGroups flat;
        flat.offsets.fill(0, groupCount + 1);
        for (const qsizetype group : groupOf)
            ++flat.offsets[group + 1];
        for (qsizetype g = 0; g < groupCount; ++g)
            flat.offsets[g + 1] += flat.offsets[g];
        QList<qsizetype> next(flat.offsets.begin(), flat.offsets.end() - 1);
        flat.members.resize(items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            flat.members[next[groupOf[i]]++] = items[i];
        return flat;
    }

    void groupByUID()
    {
        QHash<UIDKey, qsizetype> groupIndex;
        groupIndex.reserve(input_.size());
        QList<Index> withUID;
        QList<qsizetype> groupOf;
        withUID.reserve(input_.size());
        groupOf.reserve(input_.size());
        pool_.reserve(input_.size());
        for (Index i = 0; i < input_.size(); ++i) {
            const Meeting& m = input_.at(i);
            if (!m.externalUID() || m.externalUID()->isEmpty()) {
                pool_.append(PoolEntry{i, {}});
                continue;
            }
            // Numbered from 1 here, so a new key's 0 tells it apart.
            qsizetype& group = groupIndex[UIDKey{*m.externalUID(), m.originalOccurrenceDate()}];
            if (group == 0)
                group = groupIndex.size();
            withUID.append(i);
            groupOf.append(group - 1);
        }
        const FlatGroups flat = gather(groupOf, groupIndex.size(), withUID);
        for (qsizetype g = 0; g + 1 < flat.offsets.size(); ++g) {
            const qsizetype begin = flat.offsets[g];
            const qsizetype end = flat.offsets[g + 1];
            if (end - begin == 1) {
                pool_.append(PoolEntry{flat.members[begin], {}});
                continue;
            }
            // One list per calendar, the calendars in order of first appearance.
            QList<QString> calendars; // a handful at most: a list beats a hash here
            PerCalendar copies;
            for (qsizetype k = begin; k < end; ++k) {
                const Index i = flat.members[k];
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
        for (auto& list : lists)
            list = rankedOrder(list);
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
        if (known == normalizedTitles_.constEnd())
            known = normalizedTitles_.insert(m.title(), MeetingTitleKey::normalized(m.title()));
        return *known;
    }

    QList<Meeting> mergePoolByFallbackKey()
    {
        QHash<FallbackKey, qsizetype> groupIndex;
        groupIndex.reserve(pool_.size());
        QList<qsizetype> groupOf;
        QList<Index> entries;
        groupOf.reserve(pool_.size());
        entries.reserve(pool_.size());
        for (qsizetype p = 0; p < pool_.size(); ++p) {
            const Meeting& m = at(pool_[p].meeting);
            qsizetype& group = groupIndex[FallbackKey{titleKeyOf(m), m.startDate(), m.endDate(), m.url()}];
            if (group == 0)
                group = groupIndex.size(); // numbered from 1, as above
            groupOf.append(group - 1);
            entries.append(p);
        }
        const FlatGroups flat = gather(groupOf, groupIndex.size(), entries);

        QList<Index> yielded;
        yielded.reserve(groupIndex.size());
        for (qsizetype g = 0; g + 1 < flat.offsets.size(); ++g) {
            const qsizetype begin = flat.offsets[g];
            const qsizetype end = flat.offsets[g + 1];
            if (end - begin == 1) {
                yielded.append(pool_[flat.members[begin]].meeting);
                continue;
            }
            QList<std::pair<Ranked, const PoolEntry*>> ranks;
            ranks.reserve(end - begin);
            for (qsizetype k = begin; k < end; ++k) {
                const PoolEntry& entry = pool_[flat.members[k]];
                ranks.append({ranked(entry.meeting), &entry});
            }
            sortByRank(ranks);

            QHash<QString, qsizetype> nextSlot;
            QList<QList<Index>> slots;
            for (const auto& [rank, entry] : std::as_const(ranks)) {
                const QList<QString> calendars = calendarsOf(*entry);
                qsizetype s = 0;
                for (const QString& calendar : calendars)
                    s = std::max(s, nextSlot.value(calendar, 0));
                work_ += calendars.size();
                if (s == slots.size())
                    slots.append(QList<Index>());
                slots[s].append(entry->meeting);
                for (const QString& calendar : calendars)
                    nextSlot.insert(calendar, s + 1);
            }
            for (const QList<Index>& slot : std::as_const(slots)) {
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
    QHash<QString, QString> normalizedTitles_;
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
