/*
 * Works out the status line under a link's name and learns the hosts that its error messages
 * mention. statusText picks the line from a link's last error or last success and leaves the
 * wording of an age to relativeText, which uses ICU. Separately, readHosts collects hosts and
 * Google marks on a keyring worker, and merge combines that pass with what earlier ones found. No
 * state is kept between calls: the caller holds the known hosts and passes in the current time and
 * zone.
 */
#include "Vantory/Settings/CalendarLinkRowStatus.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkURL.h"
#include "LauncherCore/CalendarLinks/Feeds/KeyringWorkers.h"

#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QLocale>

#include <unicode/ureldatefmt.h>

#include <array>
#include <memory>

namespace vantory::CalendarLinkRowStatus {

namespace {

// Free functions have no tr of their own; this one looks texts up under the fixed context
// "CalendarLinkRows".
QString tr(const char* text)
{
    return QCoreApplication::translate("CalendarLinkRows", text);
}

struct FormatterClose {
    void operator()(URelativeDateTimeFormatter* formatter) const { ureldatefmt_close(formatter); }
};

// The number of whole months from `from` to `to` (both in one zone), counting a month only once
// its day and time of day have been reached.
qint64 wholeMonths(const QDateTime& from, const QDateTime& to)
{
    // From 31 January 10:00 to 1 March 09:00 the calendar months differ by 2, but day 1 comes
    // before day 31, so one is taken off and the result is 1. Day is compared first, then time of
    // day.
    qint64 months = qint64(to.date().year() - from.date().year()) * 12 + (to.date().month() - from.date().month());
    const auto inMonth = [](const QDateTime& moment) {
        return std::make_pair(moment.date().day(), moment.time().msecsSinceStartOfDay());
    };
    if (months > 0 && inMonth(to) < inMonth(from))
        --months;
    // A `to` in an earlier month than `from` gives a negative count, which becomes 0.
    return std::max<qint64>(months, 0);
}

} // namespace

// Tries the units from years down and rounds down to whole ones. Months follow the calendar in
// `zone`, while weeks and days are spans of 24 hours. So 1 to 31 January is 30 days but no whole
// month, and gives 4 weeks; 1 January to 1 February gives 1 month.
QString relativeText(Instant date, Instant now, const QTimeZone& zone)
{
    // A date after `now` counts as 0 seconds ago.
    const qint64 seconds = std::max<qint64>(0, date.msecsTo(now) / 1000);
    const qint64 months = wholeMonths(date.toDateTime(zone), now.toDateTime(zone));
    const qint64 days = seconds / 86'400;
    qint64 amount = seconds;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    if (months >= 12) {
        amount = months / 12;
        unit = UDAT_REL_UNIT_YEAR;
    } else if (months > 0) {
        amount = months;
        unit = UDAT_REL_UNIT_MONTH;
    } else if (days >= 7) {
        amount = days / 7;
        unit = UDAT_REL_UNIT_WEEK;
    } else if (days > 0) {
        amount = days;
        unit = UDAT_REL_UNIT_DAY;
    } else if (seconds >= 3600) {
        amount = seconds / 3600;
        unit = UDAT_REL_UNIT_HOUR;
    } else if (seconds >= 60) {
        amount = seconds / 60;
        unit = UDAT_REL_UNIT_MINUTE;
    }

    UErrorCode status = U_ZERO_ERROR;
    const QByteArray locale = QLocale().name().toUtf8();
    const std::unique_ptr<URelativeDateTimeFormatter, FormatterClose> formatter(
        ureldatefmt_open(locale.constData(), nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, &status));
    if (U_FAILURE(status))
        return {};
    std::array<UChar, 128> buffer{};
    // The negative amount asks for the past ("ago"). Text longer than the buffer sets a failure
    // status, so the result is empty rather than cut off.
    const int32_t length = ureldatefmt_formatNumeric(formatter.get(), -double(amount), unit, buffer.data(),
                                                     int32_t(buffer.size()), &status);
    if (U_FAILURE(status))
        return {};
    // ICU's UChar and QChar are both UTF-16 units, and the length is passed because the text need
    // not end in a null.
    return QString(reinterpret_cast<const QChar*>(buffer.data()), length);
}

Line statusText(const std::optional<CalendarLinkStatus>& status, const std::optional<QString>& host, Instant now,
                const QTimeZone& zone)
{
    // Tested before the success, so an error shows even when an earlier download is on record.
    if (status && status->lastError)
        return {status->lastError->message(host.value_or(QStringLiteral("the server"))), true};
    if (status && status->lastSuccess) {
        // A success after `now` (a clock set back) counts as just now.
        if (status->lastSuccess->msecsTo(now) < 60'000)
            return {tr("Updated just now"), false};
        // At least 60 seconds have passed here, so the smallest unit that can appear is the
        // minute.
        return {tr("Updated ") + relativeText(*status->lastSuccess, now, zone), false};
    }
    return {tr("Not updated yet"), false};
}

QCoro::Task<HostLoad> readHosts(QList<Uuid> ids, std::shared_ptr<CalendarLinkSecretStoring> secrets)
{
    // The worker gets its own copies of the list and the shared pointer, so the secrets stay alive
    // until it is done, whatever becomes of the caller.
    auto reading = KeyringWorkers::run([ids, secrets] {
        HostLoad load;
        for (const Uuid& id : ids) {
            const CalendarLinkSecretRead read = secrets->read(id, false);
            switch (read.kind) {
            case CalendarLinkSecretRead::Kind::found:
                // An address without a host gets no entry, and an error line then says "the
                // server".
                if (const QString host = read.url->rawHost(); !host.isEmpty())
                    load.hosts.insert(id, host);
                if (CalendarLinkURL::isGoogle(*read.url))
                    load.google.insert(id);
                break;
            case CalendarLinkSecretRead::Kind::unavailable:
            case CalendarLinkSecretRead::Kind::deferred:
                load.deferred.insert(id);
                break;
            case CalendarLinkSecretRead::Kind::absent:
            // Neither recorded nor deferred: merge then forgets any earlier host and mark of this
            // link.
            case CalendarLinkSecretRead::Kind::needsAccess:
                break;
            }
        }
        return load;
    });
    co_return co_await reading;
}

// Starts from the new pass alone, so links it did not cover drop out. If A was known and the pass
// read B but deferred A, the result holds both; had A's read come back absent, only B would
// remain.
KnownHosts merge(const HostLoad& load, const KnownHosts& current)
{
    KnownHosts merged{load.hosts, load.google};
    for (const Uuid& id : load.deferred) {
        // For a deferred link `current` decides alone, even if the load has a host for it.
        if (const auto known = current.hosts.constFind(id); known != current.hosts.cend())
            merged.hosts.insert(id, *known);
        else
            merged.hosts.remove(id);
        if (current.google.contains(id))
            merged.google.insert(id);
    }
    return merged;
}

} // namespace vantory::CalendarLinkRowStatus
