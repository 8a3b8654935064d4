/*
 * Collects one expansion's references under a common cap and hands out its series memos.
 */
#include "LauncherCore/CalendarLinks/Expansion/ICSExpansionContext.h"

namespace vantory {

void ICSExpansionContext::emit(const ICSOccurrenceRef& ref, QList<ICSOccurrenceRef>& output)
{
    if (isFull)
        return;
    // An exact fit is not full: with a cap of 3, only a fourth reference sets isFull.
    if (output.size() >= maxOccurrences_) {
        isFull = true;
        deadline_.expire();
        return;
    }
    output.append(ref);
    deadline_.charge(1);
}

ICSSeriesMemo& ICSExpansionContext::memo(const QString& key)
{
    std::shared_ptr<ICSSeriesMemo>& slot = memos_[key];
    if (!slot)
        slot = std::make_shared<ICSSeriesMemo>();
    return *slot;
}

} // namespace vantory
