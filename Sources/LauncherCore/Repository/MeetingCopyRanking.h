#pragma once

#include "LauncherCore/Repository/MeetingCopyStore.h"
#include "SharedCore/CodePointOrder.h"

#include <QHash>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <functional>
#include <limits>
#include <span>

namespace vantory::MeetingDeduplication {

// Indices of a handful of copies as a rule, so they are kept without the heap.
using Ordered = QVarLengthArray<Index, 8>;

// Decides which of the copies of one meeting is the best to show. `linkOrder` and `isShown` are
// those of MeetingDeduplicator::merge; `work` grows by one per comparison.
class MeetingCopyRanking {
    static constexpr qint64 unlistedLinkRank = std::numeric_limits<qint64>::max();

public:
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

    MeetingCopyRanking(const MeetingCopyStore& copies, const QStringList& linkOrder,
                       const std::function<bool(const Meeting&)>& isShown, qint64& work);

    Ranked ranked(Index index) const
    {
        const Meeting& meeting = copies_.at(index);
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
            return !a.isLink; // the system store's copy carries the user's own
                              // response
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

    // Sorts pairs whose `first` is a Ranked, best first, keeping the order of equals.
    template <typename Items> void sortByRank(Items& items)
    {
        std::stable_sort(items.begin(), items.end(),
                         [this](const auto& a, const auto& b) { return wins(a.first, b.first); });
    }

    // The copies, best first.
    Ordered rankedOrder(std::span<const Index> copies);

private:
    const MeetingCopyStore& copies_;
    QHash<QString, qint64> linkRank_;
    const std::function<bool(const Meeting&)>& isShown_;
    qint64& work_;
};

} // namespace vantory::MeetingDeduplication
