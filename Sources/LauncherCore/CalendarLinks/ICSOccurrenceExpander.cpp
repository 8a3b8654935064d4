/*
 * Supplies recurrence expansion with its small shared steps: the window test and the sorted slice
 * that pick instants, the wording of warnings, and the call that hands one series to
 * ICSSeriesExpansion. Warnings name a UID only by its short hash, and logOnce asks ICSLogOnce
 * before it writes to the one logger.
 */
#include "LauncherCore/CalendarLinks/ICSOccurrenceExpander.h"

#include "LauncherCore/CalendarLinks/ICSLogOnce.h"
#include "LauncherCore/CalendarLinks/ICSRuleSeries.h"
#include "LauncherCore/CalendarLinks/ICSSeriesExpansion.h"

#include <QCryptographicHash>

#include <algorithm>

namespace vantory::ICSOccurrenceExpander {

using namespace Qt::StringLiterals;

QString redactedUID(QStringView uid)
{
    const QByteArray digest = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.first(4).toHex());
}

bool overlaps(Instant start, Instant end, const DateInterval& window)
{
    // Both ends are exclusive here: an event that ends exactly at window.start, or starts at
    // window.end, is outside.
    if (end > start)
        return start < window.end && end > window.start;
    // An event without a positive length counts as a point, so one lying exactly on window.start
    // is still inside.
    return start >= window.start && start < window.end;
}

void expandSeries(qsizetype master, const QList<qsizetype>& overrideIndices, const QList<ICSEvent>& events,
                  const DateInterval& window, const QTimeZone& defaultZone, ICSExpansionContext& context,
                  QList<ICSOccurrenceRef>& output)
{
    ICSSeriesExpansion::expand({master, overrideIndices, events, window, defaultZone, context, output});
}

const FileLogger& log()
{
    static const FileLogger logger(QStringLiteral("CalendarLinks"));
    return logger;
}

void logOnce(QStringView uid, QStringView tag, const std::function<QString()>& message)
{
    // The message is passed on as a callback, so a refused tag and UID pair builds no text.
    if (ICSLogOnce::first(tag, uid))
        log().info(message);
}

QString uidWarning(QStringView uid, QStringView rest)
{
    return u"UID #"_s + redactedUID(uid) + rest.toString();
}

QString unsupportedParts(const std::optional<ICSRecurrenceRule>& rule)
{
    if (!rule)
        return u"FREQ"_s;
    QStringList items = rule->unsupportedParts;
    // The count may exceed the names kept: three names with a count of five end in "+2 more".
    if (rule->unsupportedPartCount > items.size())
        items.append(u'+' + QString::number(rule->unsupportedPartCount - items.size()) + u" more"_s);
    return items.join(u',');
}

QString cappedMessage(QStringView uid)
{
    return uidWarning(uid, u": recurrence expansion stopped at "_s + QString::number(ICSRuleSeries::maxPeriodsPerCall)
                               + u" periods"_s);
}

QList<Instant> slice(const QList<Instant>& sorted, Instant from, Instant before)
{
    QList<Instant> result;
    // The binary search needs ascending input; `from` is included and `before` is not.
    for (auto it = std::lower_bound(sorted.cbegin(), sorted.cend(), from); it != sorted.cend() && *it < before; ++it)
        result.append(*it);
    return result;
}

} // namespace vantory::ICSOccurrenceExpander
