#include "Platform/SystemChanges/SleepWatcher.h"

namespace vantory {

SleepWatcher::SleepWatcher(QDBusConnection bus, QObject* parent) : QObject(parent)
{
    // Naming the service makes the bus library deliver only what its current owner sends.
    active_ = bus.isConnected()
              && bus.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                             QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool start)
{
    if (!start)
        Q_EMIT didWake();
}

} // namespace vantory
