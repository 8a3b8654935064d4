#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkStatus.h"
#include "SharedCore/Instant.h"
#include "SharedCore/Uuid.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

// What the calendar-link rows show under each link's name, and the hosts they learn from the
// links' addresses. Nothing here asks the keyring to unlock.
namespace vantory::CalendarLinkRowStatus {

struct Line {
    QString message;
    bool isError = false;

    friend bool operator==(const Line&, const Line&) = default;
};

// The last fetch error (naming `host`, or "the server"), else "Updated just now" under 60 s (also
// for a success after `now`), else "Updated " and a short relative text, else "Not updated yet".
Line statusText(const std::optional<CalendarLinkStatus>& status, const std::optional<QString>& host, Instant now,
                const QTimeZone& zone);

// "5 min. ago", "2 hr. ago", "3 days ago": the largest whole unit from `date` to `now`, in the
// default locale's short numeric wording.
QString relativeText(Instant date, Instant now, const QTimeZone& zone);

// One pass of address reads.
struct HostLoad {
    // Host of each address that has one, as written.
    QHash<Uuid, QString> hosts;
    // Links whose address is a Google Calendar feed.
    QSet<Uuid> google;
    // Links whose read did not run now (the keyring was unavailable or busy).
    QSet<Uuid> deferred;

    friend bool operator==(const HostLoad&, const HostLoad&) = default;
};

struct KnownHosts {
    QHash<Uuid, QString> hosts;
    QSet<Uuid> google;

    friend bool operator==(const KnownHosts&, const KnownHosts&) = default;
};

// Reads the addresses one after another on a keyring worker, never with a prompt.
QCoro::Task<HostLoad> readHosts(QList<Uuid> ids, std::shared_ptr<CalendarLinkSecretStoring> secrets);

// The new pass's hosts and marks; a link whose read did not run keeps what was known of it.
KnownHosts merge(const HostLoad& load, const KnownHosts& current);

} // namespace vantory::CalendarLinkRowStatus
