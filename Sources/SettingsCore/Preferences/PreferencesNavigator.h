#pragma once

#include "SettingsCore/Preferences/PreferencesSection.h"

#include <QObject>

namespace vantory {

// The channel through which an open preferences window is asked to switch section and, when
// asked, to open the add-calendar-link sheet. It keeps no value: a window that is not open misses
// the request. GUI thread only.
class PreferencesNavigator : public QObject {
    Q_OBJECT

public:
    struct Request {
        PreferencesSection section = PreferencesSection::meetings;
        bool addCalendarLink = false;

        friend bool operator==(const Request&, const Request&) = default;
    };

    using QObject::QObject;

    void send(const Request& request) { Q_EMIT requested(request); }

Q_SIGNALS:
    void requested(const vantory::PreferencesNavigator::Request& request);
};

} // namespace vantory
