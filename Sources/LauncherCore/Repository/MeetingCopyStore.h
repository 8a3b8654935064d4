#pragma once

#include "LauncherCore/Meetings/Meeting.h"

#include <QList>

#include <deque>

// The pieces of one de-duplication merge; only MeetingDeduplicator::merge uses them.
namespace vantory::MeetingDeduplication {

// Meetings travel through a merge as indices into its store: a Meeting is a large value whose copy
// touches a dozen shared buffers, so each one is copied only when a merge makes a new one.
using Index = qsizetype;

// The meetings of one merge call: the input, then what merges made.
class MeetingCopyStore {
public:
    explicit MeetingCopyStore(QList<Meeting> input);

    const QList<Meeting>& input() const { return input_; }

    const Meeting& at(Index index) const
    {
        return index < input_.size() ? input_.at(index) : merged_[size_t(index - input_.size())];
    }

    Index store(Meeting meeting);

    // The result's copy of a meeting; each index is taken once, so an input list that nobody else
    // shares can give its meetings up.
    Meeting take(Index index);

private:
    QList<Meeting> input_;
    std::deque<Meeting> merged_; // a deque keeps references into it valid
};

} // namespace vantory::MeetingDeduplication
