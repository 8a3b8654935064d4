#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"
#include "Platform/Secret/KeychainCalls.h"

#include <QString>

#include <optional>

namespace vantory {

// The feed addresses in the user's keyring (the Secret Service): one item per link with the
// attributes "service" (the store's service) and "account" (the link's upper-case UUID) besides the
// schema name the Secret Service records ("xdg:schema" = "com.vantory.app.CalendarLink"), the
// label "Vantory calendar link" and the address as UTF-8 text/plain secret. Neither label nor
// attributes ever hold the address.
//
// Reads without prompt, removals and listings are background calls of the interaction gate and
// never unlock anything; reads with prompt and writes are foreground calls and may. Copies share
// the gate. Blocking: see CalendarLinkSecretStoring.
class KeychainCalendarLinkSecretStore final : public CalendarLinkSecretStoring {
public:
    static constexpr const char16_t* itemLabel = u"Vantory calendar link";

    // The bundle identifier followed by ".calendar-links"; "com.vantory.app.calendar-links"
    // without one.
    static QString serviceForBundleIdentifier(const std::optional<QString>& bundleIdentifier);
    // The service this build uses: the shipped one unless the build was configured with another
    // (development builds, VANTORY_KEYRING_SERVICE).
    static QString applicationService();

    explicit KeychainCalendarLinkSecretStore(QString service);
    KeychainCalendarLinkSecretStore(QString service, KeychainCalls calls);

    const QString& service() const { return service_; }

    std::optional<Url> url(const Uuid& id) override;
    CalendarLinkSecretRead read(const Uuid& id, bool allowingPrompt) override;
    [[nodiscard]] std::optional<CalendarLinkSecretError> setURL(const Url& url, const Uuid& id) override;
    [[nodiscard]] std::optional<CalendarLinkSecretError> removeURL(const Uuid& id) override;
    CalendarLinkSecretIDs allIDs() override;
    bool waitUntilBackgroundReadsCanRun() override;

private:
    KeychainItemQuery query(const Uuid& id) const { return {service_, id.text()}; }

    QString service_;
    KeychainCalls calls_;
};

} // namespace vantory
