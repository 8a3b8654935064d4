/*
 * Holds the current usage record in memory and keeps the stored one in step with it. Changes are
 * made on a copy, which publish then installs, saves and announces, in that order. Ranking reads
 * the record in memory and not the store.
 */
#include "LauncherCore/Launching/MeetingPlatformUsageModel.h"

#include "LauncherCore/Launching/MeetingPlatformUsageStore.h"
#include "SharedCore/FileLogger.h"

namespace vantory {

namespace {

const FileLogger logger(LogCategory::platformUsage);

} // namespace

MeetingPlatformUsageModel::MeetingPlatformUsageModel(KeyValueStore& defaults, QObject* parent)
    : QObject(parent),
      usage_(MeetingPlatformUsageStore::load(defaults)),
      defaults_(defaults)
{
}

QList<CreateMeetingService> MeetingPlatformUsageModel::rankedServices(QStringView customURL) const
{
    return usage_.rankedServices(url(CreateMeetingService::custom, customURL).has_value());
}

void MeetingPlatformUsageModel::record(const QList<Meeting>& meetings, Instant now)
{
    MeetingPlatformUsage next = usage_;
    // An unchanged record stops here, so seeing the same meetings again costs no write and no
    // signal.
    if (next.record(meetings, now))
        publish(std::move(next));
}

void MeetingPlatformUsageModel::recordStarted(CreateMeetingService service, Instant at)
{
    MeetingPlatformUsage next = usage_;
    next.recordStarted(service, at);
    publish(std::move(next));
}

void MeetingPlatformUsageModel::publish(MeetingPlatformUsage usage)
{
    // Installed before the signal, so a slot that calls usage() or rankedServices() already sees
    // the new record.
    usage_ = std::move(usage);
    // The ranking only orders a menu: a failed write is logged, and what is in memory stays in use.
    if (const auto error = MeetingPlatformUsageStore::save(usage_, defaults_))
        logger.error([&] { return QStringLiteral("The platform usage could not be saved: ") + *error; });
    Q_EMIT usageChanged(usage_);
}

} // namespace vantory
