#include "EdsSupport/EdsServiceHold.h"

#include "EdsSupport/EdsTestServices.h"

#include <QHash>

#include <csignal>

namespace vantory::test {

EdsServiceHold::EdsServiceHold(Service service)
{
    const QString prefix = service == Service::sourceRegistry
                               ? QStringLiteral("org.gnome.evolution.dataserver.Sources")
                               : QStringLiteral("org.gnome.evolution.dataserver.Calendar");
    // A stopped process cannot end, so its number stays its own until it is let go.
    const QHash<QString, uint> running = EdsTestServices::running(prefix, true);
    for (auto it = running.cbegin(); it != running.cend(); ++it) {
        if (::kill(pid_t(it.value()), SIGSTOP) == 0) {
            held_.append(it.value());
            connections_.append(it.key());
        }
    }
    if (held_.isEmpty())
        error_ = QStringLiteral("no service named %1* runs on the bus").arg(prefix);
}

EdsServiceHold::~EdsServiceHold()
{
    release();
}

void EdsServiceHold::release()
{
    for (const uint pid : std::as_const(held_))
        ::kill(pid_t(pid), SIGCONT);
    held_.clear();
}

void EdsServiceHold::kill()
{
    // Held still, none of them can have ended and left its number to another process.
    for (const uint pid : std::as_const(held_))
        ::kill(pid_t(pid), SIGKILL);
    held_.clear();
}

} // namespace vantory::test
