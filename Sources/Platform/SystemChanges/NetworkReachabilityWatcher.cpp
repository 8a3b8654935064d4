/*
 * Turns the reachability of Qt's network information backend into usable, unusable or unknown. The
 * constructor loads the backend and relays its changes, and one static mapping serves both that
 * signal and the query for the present state.
 */
#include "Platform/SystemChanges/NetworkReachabilityWatcher.h"

namespace vantory {

NetworkReachabilityWatcher::NetworkReachabilityWatcher(QObject* parent) : QObject(parent)
{
    // The backend is one per process and stays loaded; loading it again is a look-up.
    active_ = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)
              && QNetworkInformation::instance();
    if (!active_)
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                // An unknown state emits nothing, so listeners keep their last answer. Repeats are
                // not filtered: going from Site to Online emits true again.
                if (const std::optional<bool> satisfied = isSatisfied(reachability))
                    Q_EMIT pathChanged(*satisfied);
            });
}

std::optional<bool> NetworkReachabilityWatcher::isSatisfied() const
{
    if (!active_)
        return std::nullopt;
    return isSatisfied(QNetworkInformation::instance()->reachability());
}

std::optional<bool> NetworkReachabilityWatcher::isSatisfied(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Unknown:
        return std::nullopt;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
        return false;
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        return true;
    }
    // Reached only by a value outside the enumerators above, which counts as unknown.
    return std::nullopt;
}

} // namespace vantory
