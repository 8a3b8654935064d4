#include "Vantory/App/SingleInstanceService.h"

#include <QDBusMessage>
#include <QTimer>

namespace vantory {

SingleInstanceService::SingleInstanceService(QDBusConnection bus, std::function<void()> showMeetingList,
                                             QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      showMeetingList_(std::move(showMeetingList))
{
}

SingleInstanceService::~SingleInstanceService()
{
    if (published_) {
        bus_.unregisterService(QString::fromUtf16(serviceName));
        bus_.unregisterObject(QString::fromUtf16(objectPath));
    }
}

bool SingleInstanceService::publish()
{
    if (published_)
        return true;
    if (!bus_.isConnected()
        || !bus_.registerObject(QString::fromUtf16(objectPath), this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!bus_.registerService(QString::fromUtf16(serviceName))) {
        bus_.unregisterObject(QString::fromUtf16(objectPath));
        return false;
    }
    published_ = true;
    return true;
}

bool SingleInstanceService::askRunningCopyToShowMeetingList(QDBusConnection bus, int timeoutMSecs)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromUtf16(serviceName), QString::fromUtf16(objectPath),
                                       QString::fromUtf16(interfaceName), QStringLiteral("ShowMeetingList"));
    // Only a running copy answers: the bus starts nothing for this name.
    call.setAutoStartService(false);
    // Events are handled while it waits, so that a service in this same process can answer too.
    return bus.call(call, QDBus::BlockWithGui, timeoutMSecs).type() == QDBusMessage::ReplyMessage;
}

void SingleInstanceService::ShowMeetingList()
{
    // Answered first: the later start ends without waiting for a window to be made.
    if (showMeetingList_)
        QTimer::singleShot(0, this, [this] { showMeetingList_(); });
}

} // namespace vantory
