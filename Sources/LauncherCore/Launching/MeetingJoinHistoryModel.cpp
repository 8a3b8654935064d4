#include "LauncherCore/Launching/MeetingJoinHistoryModel.h"

#include "LauncherCore/Launching/MeetingJoinHistoryStore.h"
#include "SharedCore/FileLogger.h"

namespace vantory {

namespace {

const FileLogger logger(LogCategory::joinHistory);

} // namespace

MeetingJoinHistoryModel::MeetingJoinHistoryModel(KeyValueStore& defaults, Instant now)
    : history_(MeetingJoinHistoryStore::load(defaults)),
      defaults_(defaults)
{
    const MeetingJoinHistory loaded = history_;
    history_.prune(now);
    if (history_ != loaded)
        save();
}

void MeetingJoinHistoryModel::recordJoin(const Meeting& meeting, Instant date)
{
    history_.record(meeting, date);
    save();
}

void MeetingJoinHistoryModel::save()
{
    // The history only ranks reminder cards: a failed write costs nothing the user would act on,
    // so it is logged rather than shown. What is in memory stays in use.
    if (const auto error = MeetingJoinHistoryStore::save(history_, defaults_))
        logger.error([&] { return QStringLiteral("The join history could not be saved: ") + *error; });
}

} // namespace vantory
