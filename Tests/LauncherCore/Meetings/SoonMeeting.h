#pragma once

#include "LauncherCore/Meetings/Meeting.h"

#include <QString>

namespace vantory::test {

// A half-hour video meeting that starts the given number of seconds from now: what the desktop
// tests put on a card or open in the detail.
inline Meeting soonMeeting(qint64 inSeconds = 600, const QString& id = QStringLiteral("E1"),
                           const QString& title = QStringLiteral("Design review"))
{
    const Instant start = Instant::now().addSecs(inSeconds);
    return Meeting({.id = id,
                    .title = title,
                    .startDate = start,
                    .endDate = start.addSecs(1800),
                    .url = Url::parse(QStringLiteral("https://zoom.us/j/1"))});
}

} // namespace vantory::test
