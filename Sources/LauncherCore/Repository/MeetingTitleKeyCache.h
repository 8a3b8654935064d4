#pragma once

#include "LauncherCore/Meetings/Meeting.h"

#include <QHash>
#include <QString>

#include <deque>

namespace vantory::MeetingDeduplication {

// The title keys of the meetings of one merge; copies share their titles, so each title is
// normalised once.
class MeetingTitleKeyCache {
public:
    const QString& titleKeyOf(const Meeting& m);

private:
    QHash<QString, const QString*> normalizedTitles_;
    std::deque<QString> titleKeys_; // where normalizedTitles_ points: a deque keeps them in place
};

} // namespace vantory::MeetingDeduplication
