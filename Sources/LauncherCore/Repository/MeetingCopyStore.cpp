/*
 * Keeps the input meetings and the merged ones under one run of indices, the merged ones after the
 * input.
 */
#include "LauncherCore/Repository/MeetingCopyStore.h"

namespace vantory::MeetingDeduplication {

MeetingCopyStore::MeetingCopyStore(QList<Meeting> input) : input_(std::move(input))
{
}

Index MeetingCopyStore::store(Meeting meeting)
{
    merged_.push_back(std::move(meeting));
    // With 5 input meetings, the first one stored gets 5 + 1 - 1 = 5.
    return input_.size() + Index(merged_.size()) - 1;
}

Meeting MeetingCopyStore::take(Index index)
{
    if (index >= input_.size())
        return std::move(merged_[size_t(index - input_.size())]);
    // On a shared list the non-const operator[] would first copy the whole list, so only the one
    // meeting is copied then.
    if (input_.isDetached())
        return std::move(input_[index]);
    return input_.at(index);
}

} // namespace vantory::MeetingDeduplication
