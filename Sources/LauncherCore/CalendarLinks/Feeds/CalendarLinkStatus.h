#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkBodyTimeout.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFetchError.h"
#include "SharedCore/Instant.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace vantory {

// What the store remembers of one calendar link between runs: the last fetch, the HTTP
// validators of the cached body, and the bodies that proved too heavy to parse. Kept in the link's
// ".status.json" file; every field is optional and a new status is empty.
struct CalendarLinkStatus {
    // Entries of `bodyTimeouts` kept, newest last.
    static constexpr qsizetype maxBodyTimeouts = 16;

    // When a fetch last succeeded: a new or unchanged body was accepted, or the server said 304.
    std::optional<Instant> lastSuccess;
    // The error of the last attempt; empty after a success (unless the cached body is too complex).
    std::optional<CalendarLinkFetchError> lastError;
    // "ETag" and "Last-Modified" of the response whose body is in the cache.
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    // Digest of the last body rejected as too complex; that body is not parsed again.
    std::optional<QString> rejectedBody;
    // Digest of the last body whose parse timed out and that gets one more try.
    std::optional<QString> timedOutBody;
    // Parse time-outs per body digest, oldest first; never an empty list.
    std::optional<QList<CalendarLinkBodyTimeout>> bodyTimeouts;
    // Digest of the body in the cache file.
    std::optional<QString> bodyDigest;

    bool isEmpty() const { return *this == CalendarLinkStatus{}; }

    // The time-outs counted for a digest; 0 when none are.
    qint64 timeouts(const QString& digest) const;
    // Counts one more time-out of the digest, moves its entry to the end (dropping the oldest
    // beyond 16) and returns the new count.
    qint64 noteTimeout(const QString& digest);
    // Forgets the digest's time-outs; an emptied list becomes absent.
    void clearTimeouts(const QString& digest);

    // One object keyed by the field names; absent fields are left out, never written as null.
    QJsonObject toJson() const;
    QByteArray encode() const;

    struct DecodeResult;
    // Every key is optional and null reads as absent; unknown keys are ignored; a present key of
    // the wrong kind makes the whole status unreadable.
    static DecodeResult fromJson(const QJsonValue& value);
    static DecodeResult decode(const QByteArray& bytes);

    friend bool operator==(const CalendarLinkStatus&, const CalendarLinkStatus&) = default;
};

struct CalendarLinkStatus::DecodeResult {
    std::optional<CalendarLinkStatus> status;
    // Which member made it unreadable; empty on success.
    QString problem;
};

} // namespace vantory
