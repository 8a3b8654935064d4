#pragma once

#include "SettingsCore/Record/CalendarLink.h"

#include <QList>
#include <QMutex>

namespace vantory {

// The enabled calendar links, written on the GUI thread when the settings change and read by the
// calendar-link provider from its own tasks. The lock guards only the copy in or out.
class CalendarLinkList {
public:
    explicit CalendarLinkList(QList<CalendarLink> links = {}) : links_(std::move(links)) { }

    QList<CalendarLink> links() const
    {
        QMutexLocker lock(&mutex_);
        return links_;
    }
    void setLinks(QList<CalendarLink> links)
    {
        QMutexLocker lock(&mutex_);
        links_ = std::move(links);
    }

private:
    mutable QMutex mutex_;
    QList<CalendarLink> links_;
};

} // namespace vantory
