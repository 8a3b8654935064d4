#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace vantory {

// Why a calendar link could not be checked, fetched or shown. Stored in the link's status and
// shown beside the link through `message`.
class CalendarLinkFetchError {
public:
    // In this order; the order of the stored case names as well.
    enum class Kind {
        // The transport failed, or the answer was not an HTTP response.
        unreachable,
        // The transport reported a time-out.
        timedOut,
        // The server answered with a status code the operation does not accept.
        http,
        // The body is larger than the cap, or is not iCalendar text.
        notICalendar,
        // The keyring holds no address for the link.
        missingURL,
        // The keyring holds the address but is locked.
        keychainAccessNeeded,
        // The keyring failed otherwise.
        keychainUnavailable,
        // An unconditional request was answered with 304 (not modified).
        noData,
        // The feed body or its status could not be stored.
        cacheWriteFailed,
        // Parsing or expanding took too long or ran into a limit, or the body was rejected for that.
        tooComplex,
        // The work was cancelled.
        cancelled,
    };
    static constexpr std::array<Kind, 11> allKinds{
        Kind::unreachable,         Kind::timedOut,   Kind::http,
        Kind::notICalendar,        Kind::missingURL, Kind::keychainAccessNeeded,
        Kind::keychainUnavailable, Kind::noData,     Kind::cacheWriteFailed,
        Kind::tooComplex,          Kind::cancelled,
    };

    // Every kind but `http`; an `http` error is made with `http(code)`.
    CalendarLinkFetchError(Kind kind) : kind_(kind) { }
    static CalendarLinkFetchError http(int statusCode)
    {
        CalendarLinkFetchError error(Kind::http);
        error.statusCode_ = statusCode;
        return error;
    }

    Kind kind() const { return kind_; }
    // The status code of an `http` error; 0 for the others.
    int statusCode() const { return statusCode_; }

    // The case name, as log lines and the stored form write it ("notICalendar").
    QString caseName() const { return caseName(kind_); }
    static QString caseName(Kind kind);
    static std::optional<Kind> kind(QStringView caseName);
    // The form in log lines: the case name, with the code for `http` ("http(404)").
    QString description() const;

    // The text shown to the user; `host` is the address's host, or "the server" without one.
    QString message(const QString& host) const;

    // The stored form: one key, the case name, holding {} or, for `http`, {"_0": code}.
    QJsonObject toJson() const;
    struct DecodeResult;
    // Unknown keys are ignored; exactly one case name must remain.
    static DecodeResult fromJson(const QJsonValue& value);

    friend bool operator==(const CalendarLinkFetchError&, const CalendarLinkFetchError&) = default;

private:
    Kind kind_;
    int statusCode_ = 0;
};

struct CalendarLinkFetchError::DecodeResult {
    std::optional<CalendarLinkFetchError> error;
    // Why the value could not be read; empty on success.
    QString problem;
};

} // namespace vantory
