#include "Vantory/Preferences/AbsentSettingsNotice.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"
#include "LauncherCore/CalendarLinks/Feeds/KeyringWorkers.h"
#include "SettingsCore/Storage/SettingsStore.h"

#include <QCoro/QCoroFuture>

#include <QPointer>

namespace vantory {

namespace {

// The words for `links` calendar links that `file`'s missing settings may name: their addresses in
// the keyring, or (`addresses` false) only their downloaded events.
QString leftoverNotice(const QString& file, qsizetype links, bool addresses)
{
    const QString which = CalendarLinkCleanup::linkCount(links);
    QString what;
    if (!addresses)
        what = QStringLiteral("The downloaded events of %1 these settings don't name stay on this computer").arg(which);
    else if (links == 1)
        what = QStringLiteral("The address of %1 these settings don't name stays in the keyring").arg(which);
    else
        what = QStringLiteral("The addresses of %1 these settings don't name stay in the keyring").arg(which);
    return QStringLiteral("Vantory found none of your settings at %1 and uses its default settings. %2 until you "
                          "change a setting here; put your settings file back first to keep %3.")
        .arg(file, what, addresses && links == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

} // namespace

AbsentSettingsNotice::AbsentSettingsNotice(SettingsStore& settingsStore,
                                           std::shared_ptr<CalendarLinkSecretStoring> secrets,
                                           CalendarLinkCacheCleaning* cache, QObject* parent)
    : QObject(parent),
      settingsStore_(settingsStore),
      secrets_(std::move(secrets)),
      cache_(cache)
{
}

void AbsentSettingsNotice::look()
{
    // Only then can a change cost anything; the keyring is not asked otherwise.
    if (!settingsStore_.standsInForAbsentRecord())
        return;
    list(++generation_);
}

void AbsentSettingsNotice::stop()
{
    ++generation_;
}

QCoro::Task<> AbsentSettingsNotice::list(quint64 generation)
{
    const QPointer<AbsentSettingsNotice> self(this);
    QSet<Uuid> inKeyring;
    if (const std::shared_ptr<CalendarLinkSecretStoring> secrets = secrets_) {
        // A listing the keyring cannot give now counts as none: the notice never guesses.
        QFuture<CalendarLinkSecretIDs> listing = KeyringWorkers::run([secrets] { return secrets->allIDs(); });
        inKeyring = (co_await listing).ids;
        if (!self || self->generation_ != generation)
            co_return;
    }
    QSet<Uuid> cached;
    if (CalendarLinkCacheCleaning* cache = cache_) {
        auto known = cache->knownIDs();
        cached = co_await known;
        if (!self || self->generation_ != generation)
            co_return;
    }
    inKeyring_ = std::move(inKeyring);
    cached_ = std::move(cached);
    Q_EMIT changed();
}

std::optional<QString> AbsentSettingsNotice::text() const
{
    if (!settingsStore_.standsInForAbsentRecord() || settingsStore_.loadFailedToDecode())
        return std::nullopt;
    // Named by the settings in use, or being stored by a sheet right now: no leftover.
    QSet<Uuid> named = CalendarLinkCleanup::registry().writingIDs();
    for (const CalendarLink& link : settingsStore_.settings().calendars.calendarLinks)
        named.insert(link.id);
    if (const QSet<Uuid> addresses = inKeyring_ - named; !addresses.isEmpty())
        return leftoverNotice(settingsStore_.filePath(), addresses.size(), true);
    if (const QSet<Uuid> events = cached_ - named; !events.isEmpty())
        return leftoverNotice(settingsStore_.filePath(), events.size(), false);
    return std::nullopt;
}

} // namespace vantory
