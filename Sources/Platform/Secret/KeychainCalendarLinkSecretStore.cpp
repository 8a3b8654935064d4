/*
 * Keeps one feed address per link by turning each request into a keyring call and running it
 * through the interaction gate. The gate can decline a call, which shows as an empty optional: a
 * read then reports deferred, the other operations a busy error. Otherwise the keyring's status is
 * mapped to the outcome the caller sees. The object holds just the service name and the call
 * table; with no cache, each request asks the keyring anew.
 */
#include "Platform/Secret/KeychainCalendarLinkSecretStore.h"

#include "LauncherCore/CalendarLinks/Feeds/KeychainStatus.h"

#include <QStringDecoder>

#ifndef VANTORY_KEYRING_SERVICE
#define VANTORY_KEYRING_SERVICE "com.vantory.app.calendar-links"
#endif

namespace vantory {

namespace {

// The address in a secret: strict UTF-8 that parses as a URL; anything else is no address.
std::optional<Url> addressFromSecret(const QByteArray& data)
{
    // Stateless makes a sequence cut off at the end of the data an error instead of a remainder
    // kept for the next chunk: the single byte C3 is refused. The decoding runs when the result
    // becomes a QString, so hasError() counts only after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    return Url::parse(text);
}

CalendarLinkSecretRead readOutcome(const KeychainCopyResult& result)
{
    switch (result.status) {
    case KeychainStatus::success:
        // A secret that is not an address reads like a missing item; setURL can still replace it,
        // since updating does not look at the old content.
        if (std::optional<Url> address = addressFromSecret(result.data))
            return CalendarLinkSecretRead::found(std::move(*address));
        return CalendarLinkSecretRead::absent();
    case KeychainStatus::itemNotFound:
        return CalendarLinkSecretRead::absent();
    // The item may well exist but needs the user: a locked item ends here both without a prompt
    // and after a dismissed one.
    case KeychainStatus::interactionRequired:
    case KeychainStatus::interactionNotAllowed:
    case KeychainStatus::authFailed:
    case KeychainStatus::userCanceled:
        return CalendarLinkSecretRead::needsAccess();
    // Kept apart from absent, so that a keyring that cannot be reached is not taken for a link
    // without an address.
    default:
        return CalendarLinkSecretRead::unavailable();
    }
}

} // namespace

QString KeychainCalendarLinkSecretStore::serviceForBundleIdentifier(const std::optional<QString>& bundleIdentifier)
{
    return bundleIdentifier.value_or(QStringLiteral("com.vantory.app")) + QStringLiteral(".calendar-links");
}

QString KeychainCalendarLinkSecretStore::applicationService()
{
    return QStringLiteral(VANTORY_KEYRING_SERVICE);
}

KeychainCalendarLinkSecretStore::KeychainCalendarLinkSecretStore(QString service)
    : KeychainCalendarLinkSecretStore(std::move(service), KeychainCalls::system())
{
}

KeychainCalendarLinkSecretStore::KeychainCalendarLinkSecretStore(QString service, KeychainCalls calls)
    : service_(std::move(service)),
      calls_(std::move(calls))
{
}

std::optional<Url> KeychainCalendarLinkSecretStore::url(const Uuid& id)
{
    return read(id, false).url;
}

CalendarLinkSecretRead KeychainCalendarLinkSecretStore::read(const Uuid& id, bool allowingPrompt)
{
    const KeychainItemQuery item = query(id);
    const auto call = [&] { return calls_.copyMatching(item, allowingPrompt); };
    // One flag picks both the gate's lane and the unlocking, so a background call cannot prompt.
    const std::optional<KeychainCopyResult> result =
        allowingPrompt ? calls_.interaction->runForeground(call) : calls_.interaction->runBackground(call);
    if (!result)
        return CalendarLinkSecretRead::deferred();
    return readOutcome(*result);
}

std::optional<CalendarLinkSecretError> KeychainCalendarLinkSecretStore::setURL(const Url& url, const Uuid& id)
{
    const KeychainItemQuery item = query(id);
    const QByteArray data = url.text().toUtf8();
    // Update and add run as one foreground call. Only itemNotFound leads to add; a dismissed
    // unlock returns as it is and creates no second item.
    const std::optional<qint32> status = calls_.interaction->runForeground([&] {
        const qint32 updated = calls_.update(item, data);
        if (updated != KeychainStatus::itemNotFound)
            return updated;
        return calls_.add(item, QString::fromUtf16(itemLabel), data);
    });
    if (!status)
        return CalendarLinkKeychainBusyError{};
    if (*status != KeychainStatus::success)
        return CalendarLinkKeychainError{*status};
    return std::nullopt;
}

std::optional<CalendarLinkSecretError> KeychainCalendarLinkSecretStore::removeURL(const Uuid& id)
{
    const KeychainItemQuery item = query(id);
    const std::optional<qint32> status = calls_.interaction->runBackground([&] { return calls_.remove(item); });
    if (!status)
        return CalendarLinkKeychainBusyError{};
    // Removing a link that has no item succeeds, so a removal can be repeated.
    if (*status != KeychainStatus::success && *status != KeychainStatus::itemNotFound)
        return CalendarLinkKeychainError{*status};
    return std::nullopt;
}

CalendarLinkSecretIDs KeychainCalendarLinkSecretStore::allIDs()
{
    const std::optional<KeychainListResult> result =
        calls_.interaction->runBackground([&] { return calls_.listAccounts(service_); });
    if (!result)
        return {{}, CalendarLinkKeychainBusyError{}};
    if (result->status == KeychainStatus::itemNotFound)
        return {};
    // The ids are empty here too; the error is what tells a failed listing from an empty keyring.
    if (result->status != KeychainStatus::success)
        return {{}, CalendarLinkKeychainError{result->status}};
    CalendarLinkSecretIDs listed;
    for (const QString& account : result->accounts) {
        // Accounts that are not UUIDs are skipped without an error.
        if (const std::optional<Uuid> id = Uuid::parse(account))
            listed.ids.insert(*id);
    }
    return listed;
}

bool KeychainCalendarLinkSecretStore::waitUntilBackgroundReadsCanRun()
{
    return calls_.interaction->waitUntilBackgroundCallsCanRun();
}

} // namespace vantory
