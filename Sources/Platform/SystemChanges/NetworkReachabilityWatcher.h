#pragma once

#include <QNetworkInformation>
#include <QObject>

#include <optional>

namespace vantory {

// Says whether the network is usable, from the system's network information backend (GLib's
// network monitor or NetworkManager), on the GUI thread. Without a backend it stays silent.
class NetworkReachabilityWatcher : public QObject {
    Q_OBJECT
public:
    explicit NetworkReachabilityWatcher(QObject* parent = nullptr);

    bool isActive() const { return active_; }
    // Nothing while the backend does not know.
    std::optional<bool> isSatisfied() const;

    // A network that reaches beyond this machine's own links counts as usable; nothing when the
    // state is unknown.
    static std::optional<bool> isSatisfied(QNetworkInformation::Reachability reachability);

Q_SIGNALS:
    void pathChanged(bool satisfied);

private:
    bool active_ = false;
};

} // namespace vantory
