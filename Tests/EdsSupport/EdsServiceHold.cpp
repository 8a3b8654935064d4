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
    for (const uint pid : EdsTestServices::running(prefix, true)) {
        if (::kill(pid_t(pid), SIGSTOP) == 0)
            held_.append(pid);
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

} // namespace vantory::test
