#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace vantory {

// What a later start asks of the running copy before the single-instance guard ends it: on the
// session bus, under the application's own name, the running copy answers one call that shows the
// meeting list. The call carries no arguments, so nothing a caller sends changes what runs; the
// session bus admits only the user's own processes. GUI thread only.
class SingleInstanceService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.vantory.app.Instance")

public:
    static constexpr const char16_t* serviceName = u"com.vantory.app";
    static constexpr const char16_t* objectPath = u"/com/vantory/app";
    static constexpr const char16_t* interfaceName = u"com.vantory.app.Instance";
    // A running copy answers at once; one that does not is not waited for longer.
    static constexpr int requestTimeoutMSecs = 3000;

    // `showMeetingList` runs after the call has been answered.
    SingleInstanceService(QDBusConnection bus, std::function<void()> showMeetingList, QObject* parent = nullptr);
    ~SingleInstanceService() override;

    // Takes the name and the object. False when the bus is not connected or the name is taken.
    bool publish();

    // The later start's request. True when a running copy answered.
    static bool askRunningCopyToShowMeetingList(QDBusConnection bus, int timeoutMSecs = requestTimeoutMSecs);

public Q_SLOTS:
    // The one member on the bus: only scriptable slots are exported, so a public slot added here
    // later is not callable by every process on the session bus.
    Q_SCRIPTABLE void ShowMeetingList();

private:
    QDBusConnection bus_;
    std::function<void()> showMeetingList_;
    bool published_ = false;
};

} // namespace vantory
