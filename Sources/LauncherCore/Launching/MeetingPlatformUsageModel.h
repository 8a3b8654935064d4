#pragma once

#include "LauncherCore/Launching/CreateMeetingService.h"
#include "LauncherCore/Launching/MeetingPlatformUsage.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "SharedCore/Instant.h"
#include "SharedCore/KeyValueStore.h"

#include <QList>
#include <QObject>
#include <QStringView>

namespace vantory {

// The process's platform-usage record: which platforms the calendars show and which new-meeting
// services the user starts, saved at every change; ranks the new-meeting services for the create
// action and the meeting list's menu. GUI thread only.
class MeetingPlatformUsageModel : public QObject {
    Q_OBJECT
public:
    // Loads the record from `defaults`, which must outlive the model.
    explicit MeetingPlatformUsageModel(KeyValueStore& defaults, QObject* parent = nullptr);

    const MeetingPlatformUsage& usage() const { return usage_; }

    // The services by use; the custom one is ranked only when `customURL` gives a usable address.
    QList<CreateMeetingService> rankedServices(QStringView customURL) const;

    // Records the platforms of the meetings; publishes and saves only when that changed anything.
    void record(const QList<Meeting>& meetings, Instant now);
    // A new meeting was started with the service: publishes and saves.
    void recordStarted(CreateMeetingService service, Instant at);

Q_SIGNALS:
    void usageChanged(const vantory::MeetingPlatformUsage& usage);

private:
    void publish(MeetingPlatformUsage usage);

    MeetingPlatformUsage usage_;
    KeyValueStore& defaults_;
};

} // namespace vantory
